/*
 * Checks the nested layout by walking the source tree a second time and working out where each
 * placed cell should be, then checks the colours by comparing shades with each other. The layout
 * tests share sample_region, whose sizes range from one byte to many thousands, so that large,
 * nested and tiny cells all occur. Placed cells point into the region, so each test keeps it in a
 * local variable for as long as it uses them.
 */
#include "mapfile/overview/overview_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace mapfile {
namespace {

// The kind follows from the children: a leaf is a symbol, anything else an object. The bytes are
// taken as given and not checked against the children's sum.
OverviewCell cell(std::string name, std::uint64_t bytes, std::vector<OverviewCell> children = {}) {
  OverviewCell c;
  c.kind = children.empty() ? CellKind::symbol : CellKind::object;
  c.name = std::move(name);
  c.bytes = bytes;
  c.children = std::move(children);
  return c;
}

// A region of three files: one large with many symbols, one whose member holds a few, one tiny.
OverviewCell sample_region() {
  std::vector<OverviewCell> many;
  // Sizes fall from 1000 to 220 bytes, 24400 in all.
  for (int i = 0; i < 40; ++i) many.push_back(cell("f" + std::to_string(i), 1000 - 20 * i));
  std::uint64_t many_bytes = 0;
  for (const auto& c : many) many_bytes += c.bytes;
  // The region's own 0 bytes do no harm: the layout weighs only the children of the root it is
  // given.
  OverviewCell region = cell("FLASH", 0,
                             {cell("big.o", many_bytes, many),
                              cell("libx.a", 9000,
                                   {cell("m.o", 9000, {cell("a", 6000), cell("b", 2999),
                                                       cell("c", 1)})}),
                              cell("tiny.o", 3)});
  region.kind = CellKind::region;
  return region;
}

bool inside(const TreemapRect& in, const TreemapRect& out) {
  // Allows for rounding, since edges are sums of fractional widths and heights.
  const double e = 1e-9;
  return in.x >= out.x - e && in.y >= out.y - e && in.right() <= out.right() + e &&
         in.bottom() <= out.bottom() + e;
}

TEST(OverviewLayout, ChildrenSitInsideTheirParentBelowItsHeader) {
  const OverviewCell region = sample_region();
  const NestedLayout options;
  const TreemapRect bounds{0, 0, 1200, 640};
  const std::vector<PlacedCell> placed = layout_cells(region, bounds, options);

  // Keyed by the address of the source cell. The values point into placed, which therefore must
  // not change from here on.
  std::map<const OverviewCell*, const PlacedCell*> by_cell;
  for (const PlacedCell& p : placed) by_cell[p.cell] = &p;
  EXPECT_EQ(by_cell.count(&region.children[0]), 1u);
  EXPECT_EQ(by_cell.count(&region.children[1]), 1u);

  std::function<void(const OverviewCell&, const TreemapRect&, int, std::size_t)> check =
      [&](const OverviewCell& parent, const TreemapRect& inner, int depth, std::size_t up) {
        for (std::size_t i = 0; i < parent.children.size(); ++i) {
          const OverviewCell& kid = parent.children[i];
          auto it = by_cell.find(&kid);
          // Left out as too small, or its parent shows no children.
          if (it == by_cell.end()) continue;
          const PlacedCell& p = *it->second;
          EXPECT_EQ(p.depth, depth) << kid.name;
          EXPECT_EQ(p.parent, up) << kid.name;
          EXPECT_EQ(p.index, i) << kid.name;
          EXPECT_TRUE(inside(p.rect, inner)) << kid.name;
          EXPECT_GE(p.rect.width, options.min_cell);
          EXPECT_GE(p.rect.height, options.min_cell);
          // The first child stands for all of them: in sample_region it is the largest of its
          // siblings, so the least likely to be left out.
          EXPECT_EQ(p.nested, !kid.children.empty() && by_cell.count(&kid.children[0]) == 1)
              << kid.name;
          // Repeats the inner rectangle of the layout by hand; the pointer difference is the index
          // of p in placed, which its children must name as their parent.
          if (p.nested)
            check(kid,
                  {p.rect.x + options.padding, p.rect.y + options.header,
                   p.rect.width - 2 * options.padding,
                   p.rect.height - options.header - options.padding},
                  depth + 1, std::size_t(&p - placed.data()));
        }
      };
  check(region, bounds, 1, no_parent);
  // Parents come before their children.
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (const OverviewCell& kid : placed[i].cell->children)
      if (auto it = by_cell.find(&kid); it != by_cell.end()) {
        // Both pointers lie in one vector, so comparing them compares positions.
        EXPECT_GT(it->second, &placed[i]);
      }
}

TEST(OverviewLayout, ASmallBoxShowsNoChildrenAndLeavesOutCellsBelowAPixel) {
  const OverviewCell region = sample_region();
  // The box is 30 high and nesting takes 36 with the default options, so no cell can nest, however
  // wide it is.
  const std::vector<PlacedCell> placed = layout_cells(region, {0, 0, 60, 30});
  for (const PlacedCell& p : placed) {
    EXPECT_EQ(p.depth, 1) << p.cell->name;
    EXPECT_FALSE(p.nested);
  }
  EXPECT_TRUE(layout_cells(region, {0, 0, 0, 0}).empty());
}

}  // namespace
}  // namespace mapfile

namespace mapfile {
namespace {

TEST(CellColour, HuesInTurnLighterDownToFiveLevelsFillGrey) {
  // The sum of the channels serves as a measure of lightness, good enough to order shades of one
  // hue.
  auto lightness = [](CellColour c) { return int(c.red) + c.green + c.blue; };
  EXPECT_EQ(cell_colour(CellKind::fill, 3, 2), (CellColour{0xc4, 0xc4, 0xc4}));
  // Top index 10 wraps round to hue 0.
  EXPECT_EQ(cell_colour(CellKind::archive, 0, 1), cell_colour(CellKind::archive, colour_hues, 1));
  EXPECT_NE(cell_colour(CellKind::archive, 0, 1), cell_colour(CellKind::archive, 1, 1));
  for (std::size_t top = 0; top < colour_hues; ++top) {
    // Stops one short of colour_depths because each step compares with depth + 1.
    for (int depth = 1; depth < colour_depths; ++depth)
      EXPECT_LT(lightness(cell_colour(CellKind::symbol, top, depth)),
                lightness(cell_colour(CellKind::symbol, top, depth + 1)))
          << top << " " << depth;
    // Depth 8 is clamped to 5.
    EXPECT_EQ(cell_colour(CellKind::symbol, top, colour_depths + 3),
              cell_colour(CellKind::symbol, top, colour_depths));
  }
  // The first hue (210 degrees) is a blue.
  const CellColour blue = cell_colour(CellKind::archive, 0, 1);
  EXPECT_GT(blue.blue, blue.green);
  EXPECT_GT(blue.green, blue.red);
}

}  // namespace
}  // namespace mapfile
