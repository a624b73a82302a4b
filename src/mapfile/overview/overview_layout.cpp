#include "mapfile/overview/overview_layout.h"

namespace mapfile {
namespace {

void place_children(const OverviewCell& parent, const TreemapRect& inner, int depth,
                    const NestedLayout& options, std::vector<PlacedCell>& out) {
  std::vector<std::uint64_t> weights;
  weights.reserve(parent.children.size());
  for (const OverviewCell& child : parent.children) weights.push_back(child.bytes);
  const std::vector<TreemapRect> rects = squarify(weights, inner);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TreemapRect& rect = rects[i];
    if (rect.width < options.min_cell || rect.height < options.min_cell) continue;
    const OverviewCell& child = parent.children[i];
    const bool nested = !child.children.empty() &&
                        rect.width >= 2 * options.padding + options.min_nested &&
                        rect.height >= options.header + options.padding + options.min_nested;
    out.push_back(PlacedCell{&child, rect, depth, nested});
    if (nested)
      place_children(child,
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
  place_children(root, bounds, 1, options, out);
  return out;
}

}  // namespace mapfile
