/*
 * Turns a tree of cells into a flat list of rectangles and picks the colour to paint each with.
 * layout_cells starts the recursion at the root's children, and place_children squarifies one
 * level and descends into the cells with enough room. cell_colour is independent of the layout and
 * works from kind, top index and depth alone.
 */
#include "mapfile/overview/overview_layout.h"

#include <algorithm>
#include <cmath>

namespace mapfile {
namespace {

// Appends to out in pre-order. The parent is passed as an index because out may reallocate while
// it grows.
void place_children(const OverviewCell& parent, std::size_t parent_index, const TreemapRect& inner,
                    int depth, const NestedLayout& options, std::vector<PlacedCell>& out) {
  std::vector<std::uint64_t> weights;
  weights.reserve(parent.children.size());
  for (const OverviewCell& child : parent.children) weights.push_back(child.bytes);
  const std::vector<TreemapRect> rects = squarify(weights, inner);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TreemapRect& rect = rects[i];
    // Skipping a cell drops its whole subtree, but i still counts it, so the index of later
    // siblings stays true to parent.children.
    if (rect.width < options.min_cell || rect.height < options.min_cell) continue;
    const OverviewCell& child = parent.children[i];
    // With the default options a cell needs 2 * 2 + 20 = 24 in width and 14 + 2 + 20 = 36 in
    // height.
    const bool nested = !child.children.empty() &&
                        rect.width >= 2 * options.padding + options.min_nested &&
                        rect.height >= options.header + options.padding + options.min_nested;
    out.push_back(PlacedCell{&child, rect, depth, nested, parent_index, i});
    if (nested)
      place_children(child, out.size() - 1,
                     TreemapRect{rect.x + options.padding, rect.y + options.header,
                                 rect.width - 2 * options.padding,
                                 rect.height - options.header - options.padding},
                     depth + 1, options, out);
  }
}

}  // namespace

std::vector<PlacedCell> layout_cells(const OverviewCell& root, const TreemapRect& bounds,
                                     const NestedLayout& options) {
  std::vector<PlacedCell> out;
  place_children(root, no_parent, bounds, 1, options, out);
  return out;
}

CellColour cell_colour(CellKind kind, std::size_t top, int depth) {
  if (kind == CellKind::fill) return {0xc4, 0xc4, 0xc4};
  static constexpr int hues[colour_hues] = {210, 28, 140, 280, 355, 48, 180, 320, 95, 250};
  // HSL: saturation 52 %, lightness 48 % at the top and 11 points more a level down, 86 % at most.
  const double h = hues[top % colour_hues] / 360.0, s = 0.52;
  // Depths 1 to 5 give lightness 48, 59, 70, 81 and 86; the last would be 92 without the cap.
  const int level = std::clamp(depth, 1, colour_depths) - 1;
  const double l = std::min(48 + 11 * level, 86) / 100.0;
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  // Hue 210 at depth 1 has p = 0.2304 and q = 0.7296, which gives red 59, green 122, blue 186.
  auto channel = [&](double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    double v = t < 1.0 / 6 ? p + (q - p) * 6 * t
               : t < 0.5   ? q
               : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6
                             : p;
    return static_cast<unsigned char>(std::lround(v * 255));
  };
  return {channel(h + 1.0 / 3), channel(h), channel(h - 1.0 / 3)};
}

}  // namespace mapfile
