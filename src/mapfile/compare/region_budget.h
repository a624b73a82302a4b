#pragma once
// Budgets of memory regions, as a CI pipeline sets them: "FLASH=48K", "RAM=90%". A region is over
// its budget when it uses more bytes than the budget allows; using exactly the budget is within it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/report/report_table.h"
#include "mapfile/result.h"

namespace mapfile {

// A number of bytes ("12345", "48K", "1M": K is 1024 bytes and M 1024 K, as in a linker script's
// MEMORY lengths; k and m too), or a share of the region's length ("90%", "92.5%").
struct BudgetValue {
  enum class Unit { bytes, percent };
  Unit unit = Unit::bytes;
  // bytes: the number of bytes. percent: the percentage times 10^decimals ("92.5%": 925 and 1).
  std::uint64_t amount = 0;
  unsigned decimals = 0;
  std::string written;  // as the user wrote it

  // The bytes allowed in a region of `limit` bytes: for a share, rounded down (a region of whole
  // bytes is over a share exactly when it is over the rounded-down figure).
  std::uint64_t bytes_allowed(std::uint64_t limit) const;

  bool operator==(const BudgetValue&) const = default;
};

struct RegionBudget {
  std::string region;
  BudgetValue value;

  bool operator==(const RegionBudget&) const = default;
};

// "48K", "1M", "12345", "90%", "92.5%". Fails, saying why, for anything else: no digits, another
// suffix, more than 64 bits of bytes, more than 6 decimals of a percentage.
Result<BudgetValue> parse_budget_value(std::string_view text);

// "REGION=VALUE"; the region is the text before the last "=". Fails for a missing "=", an empty
// region name or a bad value.
Result<RegionBudget> parse_region_budget(std::string_view text);

// One region of a map against its budget.
struct RegionCheck {
  std::string region;
  std::uint64_t used = 0;
  std::uint64_t limit = 0;
  std::optional<BudgetValue> budget;  // none: the region has no budget
  std::uint64_t allowed = 0;          // bytes the budget allows (with a budget)

  bool over() const { return budget && used > allowed; }
};

// Every region column of `afile_report` (an afile report as compute_report makes it: its total row
// is what the regions use, fill gaps included) with its budget, in column order. Fails when a
// budget names a region that is not a column of the report (the reason lists those that are), and
// when two budgets name one region.
Result<std::vector<RegionCheck>> check_budgets(const ReportTable& afile_report,
                                               const std::vector<RegionBudget>& budgets);

// One line per region: region, used, limit, share and budget, aligned under a heading line, then
// "ok", "no budget" or "OVER by N bytes". Lines end with LF.
std::string render_checks(const std::vector<RegionCheck>& checks);

}  // namespace mapfile
