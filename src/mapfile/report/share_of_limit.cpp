/*
 * Scales the share to a whole number of hundredths, then writes its digits by hand.
 */
#include "mapfile/report/share_of_limit.h"

#include "mapfile/reader/records.h"

namespace mapfile {

std::optional<std::string> percent_of_limit(std::uint64_t used, std::uint64_t limit) {
  if (limit == 0) return std::nullopt;
  // Hundredths of a percent: used * 10000 / limit, rounded; fits in 128 bits.
  const uint128 hundredths = (uint128(used) * 10000 + limit / 2) / limit;
  std::string text;
  uint128 whole = hundredths / 100;
  // Runs at least once, so shares below one percent keep their zero: 1 of 20000 gives 1 hundredth,
  // "0.01".
  do {
    text.insert(text.begin(), char('0' + int(whole % 10)));
    whole /= 10;
  } while (whole != 0);
  const int fraction = int(hundredths % 100);
  text += '.';
  text += char('0' + fraction / 10);
  text += char('0' + fraction % 10);
  return text;
}

}  // namespace mapfile
