#pragma once
// How much of a region's length is used, as a percentage with two decimals ("3.90"), rounded to
// the nearest hundredth (halves up). Computed in integers, so the figure is exact for every 64-bit
// use and length.

#include <cstdint>
#include <optional>
#include <string>

namespace mapfile {

// `used` as a percentage of `limit`, without the "%" sign; nothing for a region of length 0.
std::optional<std::string> percent_of_limit(std::uint64_t used, std::uint64_t limit);

}  // namespace mapfile
