#pragma once
// The nested treemap of an overview cell: its children squarified into a rectangle, and inside
// each child that is large enough its own children, below a header strip that holds its label, and
// so on down. The window lays it out in pixels, the HTML file in the units of its SVG.

#include <vector>

#include "mapfile/overview/overview.h"
#include "mapfile/treemap/squarify.h"

namespace mapfile {

struct NestedLayout {
  double padding = 2;       // between a cell's border and its children, left, right and below
  double header = 14;       // above a cell's children, for its label
  double min_nested = 20;   // a cell narrower or lower than header + this shows no children
  double min_cell = 1;      // cells narrower or lower than this are left out (their parent shows)
};

inline constexpr std::size_t no_parent = static_cast<std::size_t>(-1);

struct PlacedCell {
  const OverviewCell* cell = nullptr;
  TreemapRect rect;
  int depth = 1;        // 1 for the root's children
  bool nested = false;  // its children are placed inside it, below its header strip
  std::size_t parent = no_parent;  // index of the parent's PlacedCell; none for the root's children
  std::size_t index = 0;           // its index among its parent's children
};

// The cells below `root` placed in `bounds`, each parent before its children (the order to draw
// them in; the last cell that holds a point is the deepest one there). `root` itself is not placed.
// The cells point into `root`, which must outlive them.
std::vector<PlacedCell> layout_cells(const OverviewCell& root, const TreemapRect& bounds,
                                     const NestedLayout& options = {});

// The colour of a cell: the fill grey, or a shade of the hue of its top cell (the region's child it
// lies in, by index), lighter with each level down (`depth` 1 for the region's children). The
// window and the HTML file colour alike.
struct CellColour {
  unsigned char red, green, blue;
  bool operator==(const CellColour&) const = default;
};
CellColour cell_colour(CellKind kind, std::size_t top, int depth);

// How many hues the top cells take in turn, and how many levels get lighter.
inline constexpr std::size_t colour_hues = 10;
inline constexpr int colour_depths = 5;

}  // namespace mapfile
