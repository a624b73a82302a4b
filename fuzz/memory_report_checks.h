/*
 * Recomputes a report's figures from the entries and compares them with the tables the report code
 * makes. Input that yields no memory map, regions or entries returns early with an empty string,
 * the same answer as for a report that keeps its rules. The column sums are taken once, before any
 * report, and serve every sort key. For each key both kinds of report are made and rendered, and
 * their totals and module sums are kept until both are done, so that the two can be compared with
 * each other.
 */
#pragma once
// The memory usage report on any bytes, as the report job makes it: the map text, the memory map
// and the regions, then the report of both kinds for every sort key the map offers (and one it
// does not), each rendered as HTML, CSV and text. The tables must keep their own arithmetic.

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/checks.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/report/page_templates.h"
#include "mapfile/reader/records.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_html.h"
#include "mapfile/report/report_table.h"
#include "mapfile/report/report_text.h"
#include "mapfile/reader/sections.h"

namespace fuzzing {

namespace memory_report_detail {

// Counts matches that do not overlap: "aa" is found once in "aaa". `what` must not be empty, or
// the search would stay at one place.
inline std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// A cell that holds no number counts as 0, so it adds nothing to a sum.
inline std::uint64_t number(const mapfile::ReportCell& cell) {
  const auto* n = std::get_if<std::uint64_t>(&cell);
  return n ? *n : 0;
}

// The shared empty string lets a reference be returned for a cell without text too.
inline const std::string& text_of(const mapfile::ReportCell& cell) {
  static const std::string none;
  const auto* t = std::get_if<std::string>(&cell);
  return t ? *t : none;
}

}  // namespace memory_report_detail

inline std::string check_memory_report(std::string_view bytes) {
  using namespace mapfile;
  using namespace memory_report_detail;
  Broken broken;

  if (find_invalid_utf8(bytes) != std::string_view::npos) return {};
  std::string text(bytes);
  normalize_line_ends(text);

  auto memory_map = cut_section(text, MarkerSection::memory_map);
  if (!memory_map.ok() || !*memory_map) return {};
  auto configuration = cut_section(text, MarkerSection::memory_configuration);
  if (!configuration.ok()) return {};
  auto regions = find_regions(*configuration);
  if (!regions || regions->empty()) return {};
  auto entries = report_entries(**memory_map);
  if (!entries) return {};

  const std::vector<MemoryRegion> columns = region_columns(*regions);
  const std::vector<std::string> keys = sort_keys(columns);
  // The order matters below: the key at place i + 1 is taken to sort by region column i.
  broken.check(!keys.empty() && keys[0] == "module" && keys.size() == columns.size() + 1,
               "the sort keys are not module and the region columns");
  for (const MemoryRegion& column : columns)
    broken.check(column.name.find("default") == std::string::npos, "a default region is a column");

  // Sums of every entry in every column whose region holds it, entry by entry: what the afile
  // totals must be; and of the fill entries alone, which afile counts and ofile leaves out.
  std::vector<uint128> all_sums(columns.size(), 0), fill_sums(columns.size(), 0);
  for (const SectionEntry& e : *entries)
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c].start <= e.address && e.address <= columns[c].end) {
        // Both bounds are inclusive, so an address equal to the region's end still counts, and an
        // entry that two regions hold is added to both columns.
        all_sums[c] += e.size;
        if (!e.name) fill_sums[c] += e.size;
      }

  std::vector<std::string> tried_keys = keys;
  tried_keys.push_back(keys.back() + "-not-a-key");
  for (const std::string& key : tried_keys) {
    // Looked up even for the made-up key, because region names come from the input and one of them
    // could be that very text.
    const bool offered = std::find(keys.begin(), keys.end(), key) != keys.end();
    std::map<ReportKind, std::map<std::string, std::vector<uint128>>> module_sums;
    std::map<ReportKind, std::vector<std::uint64_t>> totals;
    for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
      auto table = compute_report(*entries, columns, kind, key);
      if (!offered) {
        broken.check(!table.ok() && table.reason().starts_with("no sort key"),
                     "a sort key the map does not offer gave a report");
        continue;
      }
      const bool ofile = kind == ReportKind::ofile;
      bool too_large = false;
      // The fill sums are part of all sums, so the subtraction cannot go below zero. One column
      // past 2^64 - 1 is enough to make the whole report too large.
      for (std::size_t c = 0; c < columns.size(); ++c)
        too_large = too_large || (ofile ? all_sums[c] - fill_sums[c] : all_sums[c]) >
                                     std::numeric_limits<std::uint64_t>::max();
      // Failure is accepted only for a sum that does not fit, and success only when all fit. A
      // failed kind leaves its totals empty, which skips the comparison of the two kinds for this
      // key.
      if (!table) {
        broken.check(too_large && table.reason().find("add up to more than 64 bits") !=
                                      std::string::npos,
                     "a report with an offered key failed: " + table.reason());
        continue;
      }
      broken.check(!too_large, "a report holds a total past 64 bits");
      const std::size_t first_region = ofile ? 2 : 1;
      const std::size_t n_rows = table->cells.size();
      // Returns at once, because the closing rows are reached by n_rows - 2 and n_rows - 1, which
      // need two rows.
      if (!broken.check(n_rows >= 2 && table->row_labels.size() == n_rows,
                        "a report lacks its total and limit rows"))
        return broken.what();
      broken.check(table->column_names.size() == first_region + columns.size() &&
                       table->column_names[0] == "module" &&
                       (!ofile || table->column_names[1] == "name"),
                   "the columns are not module (, name) and the regions");
      for (const auto& row : table->cells)
        if (!broken.check(row.size() == table->column_names.size(), "a row has too few cells"))
          return broken.what();

      const auto& total = table->cells[n_rows - 2];
      const auto& limit = table->cells[n_rows - 1];
      // The closing labels stand in the row labels of an ofile report but in the first cell of an
      // afile report.
      broken.check(text_of(ofile ? table->row_labels[n_rows - 2] : total[0]) == "total" &&
                       text_of(ofile ? table->row_labels[n_rows - 1] : limit[0]) == "limit",
                   "the closing rows are not total and limit");
      for (std::size_t c = 0; c < columns.size(); ++c) {
        uint128 sum = 0;
        for (std::size_t r = 0; r + 2 < n_rows; ++r) {
          const auto& row = table->cells[r];
          sum += number(row[first_region + c]);
          // Rows of one module are added together: two ofile rows with 10 and 20 in a column give
          // 30, which the module's afile row must show.
          auto& by_module = module_sums[kind][text_of(row[0])];
          by_module.resize(columns.size(), 0);
          by_module[c] += number(row[first_region + c]);
        }
        broken.check(sum == number(total[first_region + c]), "a total is not the sum of its column");
        if (!ofile)
          broken.check(all_sums[c] == number(total[first_region + c]),
                       "an afile total is not the sum of the entries its region holds");
        broken.check(number(limit[first_region + c]) == columns[c].limit,
                     "a limit is not its region's length");
        totals[kind].push_back(number(total[first_region + c]));
      }
      // Rows in descending order of the key.
      for (std::size_t r = 0; r + 3 < n_rows; ++r) {
        const auto& a = table->cells[r];
        const auto& b = table->cells[r + 1];
        if (key == "module") {
          broken.check(text_of(a[0]) >= text_of(b[0]), "rows are not in descending module order");
        } else {
          // Place 0 is "module", hence the - 1: the key at place 2 is the second region, which is
          // cell 2 of an afile row and cell 3 of an ofile row.
          const std::size_t c =
              first_region + (std::find(keys.begin(), keys.end(), key) - keys.begin() - 1);
          broken.check(number(a[c]) >= number(b[c]), "rows are not in descending key order");
        }
        broken.check(std::get<std::uint64_t>(table->row_labels[r]) == r + 1,
                     "rows are not numbered from 1");
      }

      // Renderings: one line per row and the heading, one table row each.
      const std::string csv = render_csv(*table);
      const std::string txt = render_text(*table);
      const std::string html = render_html(*table);
      // With three data rows, total, limit and heading make six lines. A line feed inside a cell,
      // or an unescaped "<tr" in the HTML, would raise the count.
      broken.check(count(csv, "\n") == n_rows + 1, "the CSV has not one line per row");
      broken.check(count(txt, "\n") == n_rows + 1, "the text has not one line per row");
      broken.check(count(html, "<tr") == n_rows + 1, "the HTML has not one row per row");
      broken.check(count(html, "<table ") == 1, "the HTML holds \"<table \" outside its tag");
      const std::string page = report_page(*table);
      broken.check(count(page, "<table bgcolor=\"#F7F9FB\" cellspacing=\"0\" ") == 1,
                   "the report page lost its table's colour");
    }
    // An archive's members add up to its afile row; afile counts the fill gaps on top.
    if (offered && totals[ReportKind::afile].size() == columns.size() &&
        totals[ReportKind::ofile].size() == columns.size()) {
      for (std::size_t c = 0; c < columns.size(); ++c)
        broken.check(uint128(totals[ReportKind::afile][c]) ==
                         totals[ReportKind::ofile][c] + fill_sums[c],
                     "afile total is not the ofile total plus the fill gaps");
      // A module without an afile row gets an empty list from the lookup, which differs from its
      // sums and is reported. Fill rows are left out.
      for (const auto& [module, sums] : module_sums[ReportKind::ofile])
        if (module != "*fill*")
          broken.check(module_sums[ReportKind::afile][module] == sums,
                       "the ofile rows of " + module + " do not add up to its afile row");
    }
  }
  (void)notice_page(std::string_view(text).substr(0, 200));
  return broken.what();
}

}  // namespace fuzzing
