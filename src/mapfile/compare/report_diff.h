#pragma once
// The difference between the memory usage reports of two map files of one kind (an old and a new
// build): for every archive (or object file) and every region, the bytes it used in each map.
//
// Rows are matched by module (afile) or by module and member name (ofile); a row of one map only
// is added or removed, and its value in the other map is 0. Regions are matched by name; a region
// of one map only is kept, with no limit on the other side and 0 bytes used there.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapfile/report/report_table.h"

namespace mapfile {

struct DiffValue {
  std::uint64_t old_value = 0;
  std::uint64_t new_value = 0;

  bool operator==(const DiffValue&) const = default;
};

// new - old in decimal digits, with "-" for a shrink and, when `plus_sign`, "+" for a growth;
// "0" for no change. Exact for every pair of 64-bit values.
std::string change_text(const DiffValue& value, bool plus_sign = true);

// |new - old|.
std::uint64_t change_size(const DiffValue& value);

enum class DiffStatus { unchanged, changed, added, removed };

// "unchanged", "changed", "added", "removed".
const char* status_name(DiffStatus status);

struct DiffRegion {
  std::string name;
  std::optional<std::uint64_t> old_limit;  // none when the old map has no such region
  std::optional<std::uint64_t> new_limit;  // none when the new map has no such region

  // added or removed for a region of one map only; changed when its length changed.
  DiffStatus status() const;

  bool operator==(const DiffRegion&) const = default;
};

struct DiffRow {
  std::string module;
  std::string name;  // the member or object name (ofile); empty for afile
  DiffStatus status = DiffStatus::unchanged;
  std::vector<DiffValue> values;  // one per region, in the order of ReportDiff::regions

  bool operator==(const DiffRow&) const = default;
};

struct ReportDiff {
  ReportKind kind = ReportKind::afile;
  // The old map's region columns in their order, then those of the new map only, in its order.
  std::vector<DiffRegion> regions;
  // Largest change first: a row's change is the largest absolute change over its regions. Rows of
  // equal change are in ascending order of module, then name (code points).
  std::vector<DiffRow> rows;
  // Per region: the total used in each map (fill gaps included for afile, as in the report).
  std::vector<DiffValue> totals;
};

// `old_report` and `new_report` are reports of `kind` as compute_report makes them (their last two
// rows are the total and the limit row).
ReportDiff diff_reports(const ReportTable& old_report, const ReportTable& new_report,
                        ReportKind kind);

}  // namespace mapfile
