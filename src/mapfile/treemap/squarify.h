#pragma once
// The squarified treemap layout (Bruls, Huizing and van Wijk, 2000): a rectangle divided into one
// cell per weight, each cell's area proportional to its weight, the cells as close to squares as a
// greedy pass allows. The weights are taken largest first; each row of cells is laid along the
// shorter side of the space that is left, and grows while that improves its worst aspect ratio.
//
// Pure geometry in double precision, no toolkit: the window and the HTML file draw from it.

#include <cstdint>
#include <vector>

namespace mapfile {

struct TreemapRect {
  double x = 0, y = 0, width = 0, height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  double area() const { return width * height; }
  bool contains(double px, double py) const {
    return px >= x && px < right() && py >= y && py < bottom();
  }
  bool operator==(const TreemapRect&) const = default;
};

// One cell per weight, in the order of `weights`. The cells tile `bounds`: they do not overlap,
// they lie inside it and, when some weight is not 0, they cover it (the last cell of each row and
// the last row take what is left, so rounding leaves no gap). A weight of 0 gets an empty cell at
// `bounds`' bottom-right corner. An empty `bounds` gives empty cells.
std::vector<TreemapRect> squarify(const std::vector<std::uint64_t>& weights,
                                  const TreemapRect& bounds);

// The larger of width / height and height / width; 1 for a square. Infinite for an empty rectangle.
double aspect_ratio(const TreemapRect& rect);

}  // namespace mapfile
