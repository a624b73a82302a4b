/*
 * Follows a size budget from its text to its verdict: text such as FLASH=48K becomes a parsed
 * value, the value becomes the bytes it allows in a region of a given length, and those are held
 * against what a map report says each region uses. The parsing and share tests need no map, while
 * the later ones read fixture maps as afile reports. Messages, byte counts and the printed table
 * are mostly compared in full, so a reworded message or a changed fixture shows up here.
 */
#include "mapfile/compare/region_budget.h"

#include <gtest/gtest.h>

#include "mapfile/report/map_usage.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

using Unit = BudgetValue::Unit;

TEST(RegionBudget, ParsesBytesWithUnitsAndSharesWithDecimals) {
  // A share is expected as an integer with a count of decimals, not as a floating-point number:
  // 92.5% is amount 925 with 1 decimal, and 0.125% is 125 with 3.
  struct Case {
    const char* text;
    Unit unit;
    std::uint64_t amount;
    unsigned decimals;
  } cases[] = {
      {"12345", Unit::bytes, 12345, 0},
      {"0", Unit::bytes, 0, 0},
      {"48K", Unit::bytes, 48 * 1024, 0},
      {"48k", Unit::bytes, 48 * 1024, 0},
      {"1M", Unit::bytes, 1024 * 1024, 0},
      {"3m", Unit::bytes, 3 * 1024 * 1024, 0},
      {"18446744073709551615", Unit::bytes, UINT64_MAX, 0},
      {"17592186044415M", Unit::bytes, 17592186044415ull << 20, 0},
      {"90%", Unit::percent, 90, 0},
      {"92.5%", Unit::percent, 925, 1},
      {"0.125%", Unit::percent, 125, 3},
      {"150%", Unit::percent, 150, 0},
  };
  for (const auto& c : cases) {
    auto value = parse_budget_value(c.text);
    // Stops the test before a refused value is dereferenced, and prints the reason it was refused.
    ASSERT_TRUE(value.ok()) << c.text << ": " << value.reason();
    EXPECT_EQ(*value, (BudgetValue{c.unit, c.amount, c.decimals, c.text}));
  }

  // The three "too large" texts each stand for exactly 2^64 bytes: 2^64 written out, 2^44 times 1M
  // and 2^54 times 1K. The accepted table holds the neighbours just below, UINT64_MAX and
  // 17592186044415M.
  struct Bad {
    const char* text;
    const char* why;
  } bad[] = {
      {"", "it does not start with a digit"},
      {"K", "it does not start with a digit"},
      {"-1", "it does not start with a digit"},
      {"%", "it does not start with a digit"},
      {"48KB", "unknown unit 'KB'"},
      {"1G", "unknown unit 'G'"},
      {"48 K", "unknown unit ' K'"},
      {"1.5K", "not a whole number of bytes"},
      {"9.%", "no digits after the decimal point"},
      {"9.5.1%", "not a number"},
      {"90%%", "not a number"},
      {"1.1234567%", "too many decimals"},
      {"18446744073709551616", "too large"},
      {"17592186044416M", "too large"},
      {"18014398509481984K", "too large"},
  };
  for (const auto& b : bad) {
    auto value = parse_budget_value(b.text);
    ASSERT_FALSE(value.ok()) << b.text;
    EXPECT_EQ(value.reason(), std::string("bad budget '") + b.text + "': " + b.why +
                                  " (use bytes such as 12345, 48K or 1M, or a share such as 90%)");
  }

  // The stored text is the part after the '=' alone, so the region's name does not reach the
  // budget value.
  EXPECT_EQ(*parse_region_budget("FLASH=48K"),
            (RegionBudget{"FLASH", {Unit::bytes, 48 * 1024, 0, "48K"}}));
  EXPECT_EQ(parse_region_budget("RAM_D1=90%")->region, "RAM_D1");
  EXPECT_EQ(parse_region_budget("FLASH").reason(),
            "bad budget 'FLASH': write REGION=VALUE, e.g. FLASH=48K");
  EXPECT_EQ(parse_region_budget("=1K").reason(), "bad budget '=1K': no region name");
  // An empty value after the '=' is an error too, not a budget of 0.
  EXPECT_FALSE(parse_region_budget("FLASH=").ok());
}

TEST(RegionBudget, ShareOfALengthAllowsTheBytesRoundedDown) {
  // Dereferences the parsed value unchecked, so pass it only texts that parse.
  auto allowed = [](const char* text, std::uint64_t limit) {
    return parse_budget_value(text)->bytes_allowed(limit);
  };
  EXPECT_EQ(allowed("48K", 1), 49152u);      // bytes do not depend on the length
  EXPECT_EQ(allowed("90%", 65536), 58982u);  // 58982.4
  EXPECT_EQ(allowed("92.5%", 1000), 925u);
  EXPECT_EQ(allowed("0.001%", 65536), 0u);  // 0.65536
  // With this length, a 64-bit product of length and amount would wrap, so these two rows pin a
  // result that stays exact.
  EXPECT_EQ(allowed("100%", UINT64_MAX), UINT64_MAX);
  EXPECT_EQ(allowed("200%", UINT64_MAX), UINT64_MAX);  // more than there is: every byte
  EXPECT_EQ(allowed("50%", 0), 0u);
}

// arm_en.map uses 3312 of 262144 FLASH bytes (1.26%), 2956 of 65536 RAM bytes (4.51%) and 256 of
// 16384 CCMRAM bytes, fill gaps included. Budgets on both sides of what is used, in the three
// languages and line ends of the map.
TEST(RegionBudget, RegionsOverTheirBudgetsOnBothSidesOfTheUse) {
  // The second list names the regions expected to be over, in the report's order. Using exactly
  // the budget is not over it: FLASH=3312 passes and FLASH=3311 fails. Shares are rounded down
  // before the comparison, so 1.5624% of 16384 (255.98) allows 255 bytes, one less than the 256 in
  // use.
  struct Case {
    std::vector<const char*> budgets;
    std::vector<std::string> over;
  } cases[] = {
      {{}, {}},
      {{"FLASH=3312"}, {}},
      {{"FLASH=3311"}, {"FLASH"}},
      {{"FLASH=4K", "RAM=3K"}, {}},
      {{"FLASH=3K", "RAM=2K"}, {"FLASH", "RAM"}},
      // 2956 / 65536 = 4.5105%: 4.52% allows 2962 bytes, 4.51% allows 2955.
      {{"RAM=4.52%"}, {}},
      {{"RAM=4.51%"}, {"RAM"}},
      {{"CCMRAM=1.5625%"}, {}},  // exactly 256 bytes
      {{"CCMRAM=1.5624%"}, {"CCMRAM"}},
      {{"CCMRAM=0"}, {"CCMRAM"}},
  };
  for (const char* map : {"arm_en.map", "arm_zh.map", "arm_crlf.map"}) {
    auto report = read_map_report(testing::fixture(map), ReportKind::afile);
    ASSERT_TRUE(report.ok());
    for (const auto& c : cases) {
      std::vector<RegionBudget> budgets;
      for (const char* b : c.budgets) budgets.push_back(*parse_region_budget(b));
      auto checks = check_budgets(*report, budgets);
      ASSERT_TRUE(checks.ok()) << checks.reason();
      // One check per region comes back whatever budgets were given, even none, so the positions
      // below are fixed and a region without a budget must not count as over.
      ASSERT_EQ(checks->size(), 3u);
      EXPECT_EQ((*checks)[0].region, "FLASH");
      EXPECT_EQ((*checks)[0].used, 3312u);
      EXPECT_EQ((*checks)[0].limit, 262144u);
      EXPECT_EQ((*checks)[1].used, 2956u);
      EXPECT_EQ((*checks)[2].used, 256u);
      std::vector<std::string> over;
      for (const RegionCheck& check : *checks)
        if (check.over()) over.push_back(check.region);
      // The guard is needed because back() on an empty vector is undefined, and the first case has
      // no budgets.
      EXPECT_EQ(over, c.over) << map << " " << (c.budgets.empty() ? "" : c.budgets.back());
    }
  }
}

TEST(RegionBudget, UnknownAndRepeatedRegionsAreRefused) {
  auto arm = read_map_report(testing::fixture("arm_en.map"), ReportKind::afile);
  auto unknown = check_budgets(*arm, {*parse_region_budget("SRAM=1K")});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.reason(), "no region SRAM in this map: its regions are FLASH, RAM, CCMRAM");
  // The default region is no column of the report, so it takes no budget either.
  EXPECT_FALSE(check_budgets(*arm, {*parse_region_budget("*default*=1K")}).ok());
  // The two budgets have different units, so it is the repeated name that is refused, not a
  // repeated text.
  auto twice =
      check_budgets(*arm, {*parse_region_budget("RAM=1K"), *parse_region_budget("RAM=90%")});
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.reason(), "two budgets for region RAM: give one");

  auto host = read_map_report(testing::fixture("host_en.map"), ReportKind::afile);
  EXPECT_EQ(check_budgets(*host, {*parse_region_budget("FLASH=1K")}).reason(),
            "no region FLASH in this map (it has no regions but the default one)");
}

TEST(RegionBudget, RendersOneAlignedLinePerRegion) {
  auto arm = read_map_report(testing::fixture("arm_en.map"), ReportKind::afile);
  // The budgets come in as RAM, then FLASH, but the lines follow the regions of the report. 4.5%
  // of 65536 is 2949.12, so 2949 bytes are allowed, and 2956 in use is 7 over.
  auto checks =
      check_budgets(*arm, {*parse_region_budget("RAM=4.5%"), *parse_region_budget("FLASH=3312")});
  EXPECT_EQ(render_checks(*checks),
            "region  used   limit  share  budget          status\n"
            "FLASH   3312  262144  1.26%    3312          ok\n"
            "RAM     2956   65536  4.51%    2949  (4.5%)  OVER by 7 bytes\n"
            "CCMRAM   256   16384  1.56%       -          no budget\n");
}

}  // namespace
}  // namespace mapfile
