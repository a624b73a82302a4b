/*
 * Checks the treemap layout by its properties instead of by fixed coordinates. For each case the
 * cells must lie inside the bounds, have areas in proportion to their weights, not overlap, and
 * together cover the whole. Their worst aspect ratio is then held against that of a simple strip
 * layout computed here from the same input. Separate tests cover equal weights in a square and
 * input that leaves nothing to lay out.
 */
#include "mapfile/treemap/squarify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace mapfile {
namespace {

// The plain slice-and-dice layout of one level: strips across the longer side, in the given order.
std::vector<TreemapRect> slice_and_dice(const std::vector<std::uint64_t>& weights,
                                        const TreemapRect& b) {
  // Summed as doubles, since a 64-bit integer sum would wrap for the largest weights used below.
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0,
                                       [](double s, std::uint64_t w) { return s + double(w); });
  std::vector<TreemapRect> cells;
  double at = 0;
  for (std::uint64_t w : weights) {
    const double share = total > 0 ? double(w) / total : 0;
    // `at` is the fraction already used up, so each strip starts where the previous one ended.
    if (b.width >= b.height)
      cells.push_back({b.x + at * b.width, b.y, share * b.width, b.height});
    else
      cells.push_back({b.x, b.y + at * b.height, b.width, share * b.height});
    at += share;
  }
  return cells;
}

// Weights of 0 are skipped because their empty cells have an infinite ratio. For the tall box cut
// into strips, weight 9 of 25 gets 324 of the 900 height at width 40, a ratio of 8.1, the worst of
// the five.
double worst_ratio(const std::vector<TreemapRect>& cells, const std::vector<std::uint64_t>& w) {
  double worst = 1;
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (w[i] > 0) worst = std::max(worst, aspect_ratio(cells[i]));
  return worst;
}

// The shared area of two rectangles; cells that merely touch along an edge give 0.
double overlap(const TreemapRect& a, const TreemapRect& b) {
  const double w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const double h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

struct Case {
  const char* what;
  std::vector<std::uint64_t> weights;
  TreemapRect bounds;
};

TEST(Squarify, TilesItsBoundsInProportionAndNoWorseThanSliceAndDice) {
  // Three times 2^63 plus a half and a quarter of it comes to 1.875 times 2^64, too much for a
  // 64-bit sum.
  const std::uint64_t big = std::uint64_t(1) << 63;
  std::vector<std::uint64_t> hundred_ones(100, 1);
  std::vector<std::uint64_t> falling;
  // Squares from 3600 down to 9. The start must be a multiple of the step: the unsigned counter
  // has to hit 0 exactly, or it would wrap and go on.
  for (std::uint64_t w = 60; w > 0; w -= 3) falling.push_back(w * w);
  const Case cases[] = {
      {"one cell", {42}, {0, 0, 300, 200}},
      {"two equal cells in a square", {5, 5}, {10, 20, 100, 100}},
      {"the paper's example", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4}},
      {"unsorted input", {1, 2, 6, 3, 6, 4, 2}, {0, 0, 6, 4}},
      {"zero-byte entries among others", {0, 700, 0, 300, 0, 0, 120}, {5, 5, 640, 480}},
      {"a tall box", {9, 7, 5, 3, 1}, {0, 0, 40, 900}},
      {"one giant and crumbs", {1000000000, 1, 1, 1, 2}, {0, 0, 1200, 640}},
      {"a hundred equal cells", hundred_ones, {0, 0, 1000, 600}},
      {"falling sizes", falling, {0, 0, 1200, 640}},
      {"weights whose sum passes 2^64", {big, big, big / 2, big / 4, big}, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TreemapRect> cells = squarify(c.weights, c.bounds);
    // The loops below use one index for both cells and weights, so a wrong count must stop the
    // test.
    ASSERT_EQ(cells.size(), c.weights.size());
    const double total = std::accumulate(c.weights.begin(), c.weights.end(), 0.0,
                                         [](double s, std::uint64_t w) { return s + double(w); });
    // Areas are compared with a tolerance that grows with the box, because rounding errors grow
    // with it too.
    const double eps = 1e-9 * c.bounds.area();
    double covered = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      const TreemapRect& r = cells[i];
      EXPECT_GE(r.width, 0);
      EXPECT_GE(r.height, 0);
      // Inside the bounds, within a rounding.
      EXPECT_GE(r.x, c.bounds.x - 1e-9);
      EXPECT_GE(r.y, c.bounds.y - 1e-9);
      EXPECT_LE(r.right(), c.bounds.right() + 1e-9);
      EXPECT_LE(r.bottom(), c.bounds.bottom() + 1e-9);
      // The area in proportion to the weight.
      EXPECT_NEAR(r.area(), c.bounds.area() * double(c.weights[i]) / total, eps);
      covered += r.area();
      // Starting at i + 1 compares each pair of cells once.
      for (std::size_t j = i + 1; j < cells.size(); ++j)
        EXPECT_LE(overlap(r, cells[j]), eps) << "overlaps cell " << j;
    }
    // Full cover together with no overlap is what shows that the cells tile the box.
    EXPECT_NEAR(covered, c.bounds.area(), eps);
    // The small factor lets equal layouts pass despite rounding, as with a single cell, where both
    // give the same rectangle.
    EXPECT_LE(worst_ratio(cells, c.weights),
              worst_ratio(slice_and_dice(c.weights, c.bounds), c.weights) * (1 + 1e-9));
  }
}

// Each cell has area 2500. Along a side of 100 the worst ratio is 4 with one cell, 1 with two and
// would be 2.25 with three, so the row closes at two cells of 50 by 50.
TEST(Squarify, EqualCellsInASquareComeOutSquare) {
  // Four equal weights in a square: two rows of two squares each.
  for (const TreemapRect& r : squarify({1, 1, 1, 1}, {0, 0, 100, 100}))
    EXPECT_NEAR(aspect_ratio(r), 1.0, 1e-9);
}

TEST(Squarify, NothingToLayOutGivesEmptyCells) {
  const TreemapRect bounds{10, 10, 50, 30};
  struct Nothing {
    const char* what;
    std::vector<std::uint64_t> weights;
    TreemapRect bounds;
  } cases[] = {
      {"all weights 0", {0, 0, 0}, bounds},
      {"a box without width", {3, 4}, {10, 10, 0, 30}},
      {"a box without height", {3, 4}, {10, 10, 50, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto cells = squarify(c.weights, c.bounds);
    ASSERT_EQ(cells.size(), c.weights.size());
    for (const TreemapRect& r : cells) {
      EXPECT_EQ(r.area(), 0);
      // The right and bottom edges are allowed here, since empty cells are placed at the
      // bottom-right corner.
      EXPECT_TRUE(r.x >= c.bounds.x && r.x <= c.bounds.right());
      EXPECT_TRUE(r.y >= c.bounds.y && r.y <= c.bounds.bottom());
    }
  }
  // No weights means no cells at all, even though the box itself has an area.
  EXPECT_TRUE(squarify({}, bounds).empty());
}

}  // namespace
}  // namespace mapfile
