/*
 * Parses budget texts into exact integers and sets them against the last two rows of a report
 * table. A share stays a scaled integer until check_budgets knows the region's length and has
 * bytes_allowed turn it into bytes; render_checks prints that stored figure. Parsing and matching
 * stop at the first problem and return it as a Failure, never a partial result.
 */
#include "mapfile/compare/region_budget.h"

#include "mapfile/reader/records.h"
#include "mapfile/report/share_of_limit.h"
#include "mapfile/output/text_columns.h"

namespace mapfile {
namespace {

// Keeps the divisor in bytes_allowed at 10^8 or less for parsed values.
constexpr unsigned max_decimals = 6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits into `value`; false on overflow.
bool add_digit(std::uint64_t& value, char digit) {
  return !__builtin_mul_overflow(value, 10u, &value) &&
         !__builtin_add_overflow(value, std::uint64_t(digit - '0'), &value);
}

Failure bad_value(std::string_view text, std::string_view why) {
  return Failure{"bad budget '" + std::string(text) + "': " + std::string(why) +
                 " (use bytes such as 12345, 48K or 1M, or a share such as 90%)"};
}

}  // namespace

std::uint64_t BudgetValue::bytes_allowed(std::uint64_t limit) const {
  if (unit == Unit::bytes) return amount;
  uint128 scale = 100;
  for (unsigned d = 0; d < decimals; ++d) scale *= 10;
  // Multiplying first, in 128 bits, cannot overflow and loses only the final fraction: 92.5% of
  // 1001 bytes is 1001 * 925 / 1000 = 925.
  const uint128 allowed = uint128(limit) * amount / scale;
  // A share above 100% of a huge region may not fit: it allows every byte there is.
  return allowed > UINT64_MAX ? UINT64_MAX : std::uint64_t(allowed);
}

Result<BudgetValue> parse_budget_value(std::string_view text) {
  BudgetValue value;
  value.written = std::string(text);
  std::size_t i = 0;
  if (text.empty() || !is_digit(text[0])) return bad_value(text, "it does not start with a digit");
  for (; i < text.size() && is_digit(text[i]); ++i)
    if (!add_digit(value.amount, text[i])) return bad_value(text, "too large");

  std::string_view rest = text.substr(i);
  if (!rest.empty() && rest.back() == '%') {
    value.unit = BudgetValue::Unit::percent;
    rest.remove_suffix(1);
    if (!rest.empty() && rest.front() == '.') {
      rest.remove_prefix(1);
      if (rest.empty()) return bad_value(text, "no digits after the decimal point");
      // The decimals continue the same number: for "92.5%" `amount` goes 9, 92, 925 and `decimals`
      // ends at 1.
      for (char c : rest) {
        if (!is_digit(c)) return bad_value(text, "not a number");
        if (++value.decimals > max_decimals) return bad_value(text, "too many decimals");
        if (!add_digit(value.amount, c)) return bad_value(text, "too large");
      }
    } else if (!rest.empty()) {
      return bad_value(text, "not a number");
    }
    return value;
  }
  std::uint64_t unit = 1;
  if (rest == "K" || rest == "k")
    unit = 1024;
  else if (rest == "M" || rest == "m")
    unit = 1024 * 1024;
  else if (rest.starts_with('.'))
    return bad_value(text, "not a whole number of bytes");
  else if (!rest.empty())
    return bad_value(text, "unknown unit '" + std::string(rest) + "'");
  // 48K becomes 48 * 1024 = 49152. The product can overflow even when the digits alone fit.
  if (__builtin_mul_overflow(value.amount, unit, &value.amount))
    return bad_value(text, "too large");
  return value;
}

Result<RegionBudget> parse_region_budget(std::string_view text) {
  // The last "=" splits the text, so a region name may hold one itself: "A=B=48K" is region "A=B".
  const std::size_t equals = text.rfind('=');
  if (equals == std::string_view::npos)
    return Failure{"bad budget '" + std::string(text) + "': write REGION=VALUE, e.g. FLASH=48K"};
  if (equals == 0) return Failure{"bad budget '" + std::string(text) + "': no region name"};
  auto value = parse_budget_value(text.substr(equals + 1));
  if (!value) return value.failure();
  return RegionBudget{std::string(text.substr(0, equals)), std::move(value).value()};
}

Result<std::vector<RegionCheck>> check_budgets(const ReportTable& afile_report,
                                               const std::vector<RegionBudget>& budgets) {
  // Columns: "module", then one per region; rows: the groups, the total row, the limit row.
  const std::size_t n_rows = afile_report.cells.size();
  std::vector<RegionCheck> checks;
  // Starts at 1 to pass over the module column. The row test keeps `n_rows - 2` from wrapping
  // round; a shorter table yields no checks, and then any budget fails as naming an unknown
  // region.
  for (std::size_t c = 1; c < afile_report.column_names.size() && n_rows >= 2; ++c) {
    RegionCheck check;
    check.region = afile_report.column_names[c];
    check.used = std::get<std::uint64_t>(afile_report.cells[n_rows - 2][c]);
    check.limit = std::get<std::uint64_t>(afile_report.cells[n_rows - 1][c]);
    checks.push_back(std::move(check));
  }
  for (const RegionBudget& budget : budgets) {
    // Pointers into `checks` stay valid because the vector no longer grows.
    RegionCheck* found = nullptr;
    for (RegionCheck& check : checks)
      if (check.region == budget.region) found = &check;
    if (!found) {
      std::string names;
      for (const RegionCheck& check : checks) names += (names.empty() ? "" : ", ") + check.region;
      return Failure{"no region " + budget.region + " in this map" +
                     (names.empty() ? std::string(" (it has no regions but the default one)")
                                    : ": its regions are " + names)};
    }
    // A budget already set marks the region as taken, so even two equal budgets are refused.
    if (found->budget) return Failure{"two budgets for region " + budget.region + ": give one"};
    found->budget = budget.value;
    found->allowed = budget.value.bytes_allowed(found->limit);
  }
  return checks;
}

std::string render_checks(const std::vector<RegionCheck>& checks) {
  std::vector<std::vector<std::string>> lines{
      {"region", "used", "limit", "share", "budget", "", "status"}};
  for (const RegionCheck& check : checks) {
    // No percentage is shown as "-".
    auto percent = percent_of_limit(check.used, check.limit);
    std::vector<std::string> line{check.region, std::to_string(check.used),
                                  std::to_string(check.limit), percent ? *percent + "%" : "-"};
    if (check.budget) {
      line.push_back(std::to_string(check.allowed));
      // `line.back()` is the byte count just added. The user's text follows only if it says
      // something else: 12345 appears once, 48K as 49152 (48K).
      line.push_back(check.budget->unit == BudgetValue::Unit::bytes &&
                             check.budget->written == line.back()
                         ? ""
                         : "(" + check.budget->written + ")");
      // over() implies used > allowed, so the subtraction cannot wrap round.
      line.push_back(
          check.over() ? "OVER by " + std::to_string(check.used - check.allowed) + " bytes" : "ok");
    } else {
      // Fills the same three columns as the branch above, so each row has the heading's seven
      // cells.
      line.insert(line.end(), {"-", "", "no budget"});
    }
    lines.push_back(std::move(line));
  }
  return align_columns(lines, {false, true, true, true, true, false, false});
}

}  // namespace mapfile
