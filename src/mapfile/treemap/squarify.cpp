#include "mapfile/treemap/squarify.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace mapfile {
namespace {

// The worst aspect ratio of a row of cells of total area `sum`, largest `largest` and smallest
// `smallest`, laid along a side of length `side`.
double worst_in_row(double sum, double largest, double smallest, double side) {
  const double side2 = side * side, sum2 = sum * sum;
  return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

}  // namespace

double aspect_ratio(const TreemapRect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return std::numeric_limits<double>::infinity();
  return std::max(rect.width / rect.height, rect.height / rect.width);
}

std::vector<TreemapRect> squarify(const std::vector<std::uint64_t>& weights,
                                  const TreemapRect& bounds) {
  std::vector<TreemapRect> cells(weights.size(),
                                 TreemapRect{bounds.right(), bounds.bottom(), 0, 0});
  std::vector<std::size_t> order;
  double total = 0;
  for (std::size_t i = 0; i < weights.size(); ++i)
    if (weights[i] > 0) {
      order.push_back(i);
      total += double(weights[i]);
    }
  if (order.empty() || bounds.width <= 0 || bounds.height <= 0) return cells;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });

  // Areas in the units of `bounds`.
  const double scale = bounds.area() / total;
  auto area = [&](std::size_t k) { return double(weights[order[k]]) * scale; };

  TreemapRect free = bounds;
  std::size_t i = 0;
  while (i < order.size()) {
    const bool columns = free.width >= free.height;  // rows stand along the shorter side
    const double side = columns ? free.height : free.width;
    double sum = area(i);
    double worst = worst_in_row(sum, area(i), area(i), side);
    std::size_t j = i + 1;
    for (; j < order.size(); ++j) {
      // Largest first: the row's largest is its first cell and its smallest the one added.
      const double grown = worst_in_row(sum + area(j), area(i), area(j), side);
      if (grown > worst) break;
      sum += area(j);
      worst = grown;
    }
    const bool last_row = j == order.size();
    const double extent = columns ? free.width : free.height;
    const double thickness = last_row ? extent : std::min(extent, sum / side);

    double along = 0;  // how far the row's cells reach along `side`
    for (std::size_t k = i; k < j; ++k) {
      const double length = k + 1 == j ? side - along : std::min(side - along, area(k) / thickness);
      TreemapRect& cell = cells[order[k]];
      if (columns)
        cell = TreemapRect{free.x, free.y + along, thickness, length};
      else
        cell = TreemapRect{free.x + along, free.y, length, thickness};
      along += length;
    }
    if (columns) {
      free.x += thickness;
      free.width = std::max(0.0, free.width - thickness);
    } else {
      free.y += thickness;
      free.height = std::max(0.0, free.height - thickness);
    }
    i = j;
  }
  return cells;
}

}  // namespace mapfile
