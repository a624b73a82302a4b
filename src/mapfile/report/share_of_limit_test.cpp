/*
 * Checks the percentage text at rounding ties, at both ends of the 64-bit range and for a limit of
 * 0.
 */
#include "mapfile/report/share_of_limit.h"

#include <gtest/gtest.h>

namespace mapfile {
namespace {

TEST(PercentOfLimit, RoundsToHundredthsExactlyOverTheWholeRange) {
  const std::uint64_t max = UINT64_MAX;
  // 65537 of 65536 is (655370000 + 32768) / 65536 = 10000 hundredths after truncation, so a use
  // just above the limit still reads 100.00.
  struct Case {
    std::uint64_t used, limit;
    const char* percent;
  } cases[] = {
      {0, 100, "0.00"},         {1, 3, "33.33"},          {2, 3, "66.67"},
      {1, 8, "12.50"},          {1, 20000, "0.01"},  // 0.005%: halves round up
      {1, 20001, "0.00"},       {3312, 262144, "1.26"},   {65536, 65536, "100.00"},
      {65537, 65536, "100.00"}, {65600, 65536, "100.10"}, {max, max, "100.00"},
      {max - 1, max, "100.00"}, {max / 2, max, "50.00"},  {max, 1, "1844674407370955161500.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(percent_of_limit(c.used, c.limit), std::optional<std::string>(c.percent))
        << c.used << " of " << c.limit;
  EXPECT_EQ(percent_of_limit(5, 0), std::nullopt);
}

}  // namespace
}  // namespace mapfile
