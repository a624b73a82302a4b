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

struct PlacedCell {
  const OverviewCell* cell = nullptr;
  TreemapRect rect;
  int depth = 1;        // 1 for the root's children
  bool nested = false;  // its children are placed inside it, below its header strip
};

// The cells below `root` placed in `bounds`, each parent before its children (the order to draw
// them in; the last cell that holds a point is the deepest one there). `root` itself is not placed.
// The cells point into `root`, which must outlive them.
std::vector<PlacedCell> layout_cells(const OverviewCell& root, const TreemapRect& bounds,
                                     const NestedLayout& options = {});

}  // namespace mapfile
