/*
 * Joins two report tables into one list of rows that hold an old and a new value per region.
 * diff_reports merges the region columns first, because every row is created with one slot per
 * merged region and each side's column map tells which slot a cell fills. It then merges the rows,
 * noting which side each was seen on, and derives the status and the sort order from those notes
 * and from the largest change. The text and status helpers serve the renderers as well.
 */
#include "mapfile/compare/report_diff.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace mapfile {
namespace {

// A cell that holds no number counts as 0 instead of failing.
std::uint64_t number_in(const ReportCell& cell) {
  const auto* number = std::get_if<std::uint64_t>(&cell);
  return number ? *number : 0;
}

// Returns a reference, so the fallback has to be a static string that outlives the call. Otherwise
// the reference points into the cell and lasts as long as the table.
const std::string& text_in(const ReportCell& cell) {
  static const std::string none;
  const auto* text = std::get_if<std::string>(&cell);
  return text ? *text : none;
}

// A report seen as rows of values: which diff region each of its region columns is.
struct Side {
  // Refers to the caller's table without copying it, so a Side must not outlive that table.
  const ReportTable& table;
  std::size_t n_texts;               // 1 (module) or 2 (module, name)
  std::size_t n_rows;                // group rows, before the total and the limit row
  std::vector<std::size_t> regions;  // diff region of column n_texts + i
};

Side side_of(const ReportTable& table, ReportKind kind) {
  // The row count below is an unsigned subtraction, which would wrap to a huge number for a table
  // without its two closing rows.
  assert(table.cells.size() >= 2);
  return Side{table, kind == ReportKind::ofile ? 2u : 1u, table.cells.size() - 2, {}};
}

}  // namespace

std::string change_text(const DiffValue& value, bool plus_sign) {
  if (value.new_value == value.old_value) return "0";
  const bool growth = value.new_value > value.old_value;
  // Size and sign are made separately because the difference may not fit a signed 64-bit integer:
  // 0 -> UINT64_MAX has to give +18446744073709551615.
  std::string text = std::to_string(change_size(value));
  if (!growth)
    text.insert(text.begin(), '-');
  else if (plus_sign)
    text.insert(text.begin(), '+');
  return text;
}

// Subtracts the smaller value from the larger, so the unsigned result cannot wrap: 40 -> 38 gives
// 2.
std::uint64_t change_size(const DiffValue& value) {
  return value.new_value > value.old_value ? value.new_value - value.old_value
                                           : value.old_value - value.new_value;
}

const char* status_name(DiffStatus status) {
  switch (status) {
    case DiffStatus::changed:
      return "changed";
    case DiffStatus::added:
      return "added";
    case DiffStatus::removed:
      return "removed";
    // Leaves the switch for the final return, which also answers for a value outside the enum.
    case DiffStatus::unchanged:
      break;
  }
  return "unchanged";
}

DiffStatus DiffRegion::status() const {
  // Both absences are ruled out before the lengths are compared, since the last line dereferences
  // both limits.
  if (!old_limit) return DiffStatus::added;
  if (!new_limit) return DiffStatus::removed;
  return *old_limit == *new_limit ? DiffStatus::unchanged : DiffStatus::changed;
}

ReportDiff diff_reports(const ReportTable& old_report, const ReportTable& new_report,
                        ReportKind kind) {
  ReportDiff diff;
  diff.kind = kind;
  Side sides[2] = {side_of(old_report, kind), side_of(new_report, kind)};

  // Regions: the old map's, then the new map's others.
  std::unordered_map<std::string, std::size_t> region_index;
  for (int s = 0; s < 2; ++s) {
    const ReportTable& table = sides[s].table;
    const std::vector<ReportCell>& limits = table.cells.back();
    for (std::size_t c = sides[s].n_texts; c < table.column_names.size(); ++c) {
      // The index offered is the one the region gets if its name is new; a known name keeps its
      // first index. With old columns FLASH, RAM and new columns SRAM2, FLASH, the new side's
      // column map becomes {2, 0}.
      auto [it, added] = region_index.try_emplace(table.column_names[c], diff.regions.size());
      if (added) diff.regions.push_back(DiffRegion{table.column_names[c], {}, {}});
      (s == 0 ? diff.regions[it->second].old_limit : diff.regions[it->second].new_limit) =
          number_in(limits[c]);
      sides[s].regions.push_back(it->second);
    }
  }
  const std::size_t n_regions = diff.regions.size();
  diff.totals.assign(n_regions, DiffValue{});

  // Rows, matched by their texts. Module texts hold no LF, so it can join module and name.
  std::unordered_map<std::string, std::size_t> row_index;
  // Both run parallel to diff.rows and must grow together with it.
  std::vector<bool> in_old, in_new;
  std::string key;
  for (int s = 0; s < 2; ++s) {
    const Side& side = sides[s];
    // Picks the half of a value that belongs to this side. The other half keeps its 0 unless the
    // other table fills it.
    auto value_of = [s](DiffValue& value) -> std::uint64_t& {
      return s == 0 ? value.old_value : value.new_value;
    };
    for (std::size_t r = 0; r < side.n_rows; ++r) {
      const std::vector<ReportCell>& cells = side.table.cells[r];
      key = text_in(cells[0]);
      if (side.n_texts == 2) {
        key += '\n';
        key += text_in(cells[1]);
      }
      // A key repeated within one table lands on the same row, where the later values replace the
      // earlier ones.
      auto [it, added] = row_index.try_emplace(key, diff.rows.size());
      if (added) {
        // All regions start at 0 -> 0, which covers those this table has no column for. The status
        // is a placeholder until both tables have been read.
        diff.rows.push_back(DiffRow{text_in(cells[0]), side.n_texts == 2 ? text_in(cells[1]) : "",
                                    DiffStatus::unchanged, std::vector<DiffValue>(n_regions)});
        in_old.push_back(false);
        in_new.push_back(false);
      }
      (s == 0 ? in_old : in_new)[it->second] = true;
      // Taken after the push_back above, which may move the rows in memory.
      DiffRow& row = diff.rows[it->second];
      for (std::size_t i = 0; i < side.regions.size(); ++i)
        value_of(row.values[side.regions[i]]) = number_in(cells[side.n_texts + i]);
    }
    // The totals are copied from the table's own total row, not summed from the rows.
    const std::vector<ReportCell>& total = side.table.cells[side.n_rows];
    for (std::size_t i = 0; i < side.regions.size(); ++i)
      value_of(diff.totals[side.regions[i]]) = number_in(total[side.n_texts + i]);
  }

  std::vector<std::uint64_t> largest(diff.rows.size(), 0);
  for (std::size_t r = 0; r < diff.rows.size(); ++r) {
    DiffRow& row = diff.rows[r];
    for (const DiffValue& value : row.values) largest[r] = std::max(largest[r], change_size(value));
    // Presence is tested before size, so a row of one map only is added or removed even when all
    // its values are 0.
    row.status = !in_old[r]   ? DiffStatus::added
                 : !in_new[r] ? DiffStatus::removed
                 : largest[r] ? DiffStatus::changed
                              : DiffStatus::unchanged;
  }

  // Sorts indices and not rows, so that largest and diff.rows keep matching positions while the
  // comparison reads them.
  std::vector<std::size_t> order(diff.rows.size());
  for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
  // No two rows share both module and name, so ties are fully settled and the unstable std::sort
  // still gives one fixed order.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (largest[a] != largest[b]) return largest[a] > largest[b];
    if (diff.rows[a].module != diff.rows[b].module)
      return diff.rows[a].module < diff.rows[b].module;
    return diff.rows[a].name < diff.rows[b].name;
  });
  std::vector<DiffRow> sorted;
  sorted.reserve(order.size());
  // Each index occurs once in order, so no row is moved from twice.
  for (std::size_t r : order) sorted.push_back(std::move(diff.rows[r]));
  diff.rows = std::move(sorted);
  return diff;
}

}  // namespace mapfile
