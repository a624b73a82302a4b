/*
 * Checks the JSON rendering in two ways. Small hand-made tables are compared with the exact text,
 * which fixes layout, escaping and key order. Then each fixture map is read into a table,
 * rendered, parsed back and compared with that table cell by cell, so the expected values come
 * from the table and not from stored output.
 */
#include "mapfile/report/report_json.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mapfile/report/map_usage.h"
#include "mapfile/test_files.h"
#include "mapfile/test_json.h"

namespace mapfile {
namespace {

using N = std::uint64_t;
using S = std::string;

TEST(ReportJson, WritesRegionsWithLimitsRowsWithLabelsAndNumbersAndTotals) {
  ReportTable ofile;
  ofile.column_names = {"module", "name", "FLASH", "RAM"};
  ofile.row_labels = {N{1}, N{2}, S("total"), S("limit")};
  // The first size is the largest 64-bit value, which would lose digits if it passed through a
  // double. The quotes, backslashes and non-ASCII name test the escaping: the first two gain a
  // backslash, the last stays as it is. The total row is copied, not added up: FLASH shows
  // 18446744073709551615 although its rows come to 7 more.
  ofile.cells = {
      {S("lib\"q\".a"), S("中文.o"), N{18446744073709551615u}, N{0}},
      {S("C:\\b.o"), S("C:\\b.o"), N{7}, N{12}},
      {S(), S(), N{18446744073709551615u}, N{12}},
      {S(), S(), N{262144}, N{65536}},
  };
  EXPECT_EQ(render_json(ofile, ReportKind::ofile),
            "{\n"
            "  \"kind\": \"ofile\",\n"
            "  \"regions\": [\n"
            "    {\"name\": \"FLASH\", \"limit\": 262144},\n"
            "    {\"name\": \"RAM\", \"limit\": 65536}\n"
            "  ],\n"
            "  \"rows\": [\n"
            "    {\"label\": 1, \"module\": \"lib\\\"q\\\".a\", \"name\": \"中文.o\", \"values\": "
            "{\"FLASH\": 18446744073709551615, \"RAM\": 0}},\n"
            "    {\"label\": 2, \"module\": \"C:\\\\b.o\", \"name\": \"C:\\\\b.o\", \"values\": "
            "{\"FLASH\": 7, \"RAM\": 12}}\n"
            "  ],\n"
            "  \"total\": {\"FLASH\": 18446744073709551615, \"RAM\": 12}\n"
            "}\n");

  // afile: no "name"; a map whose only region is the default one has no region columns.
  ReportTable afile;
  afile.column_names = {"module"};
  afile.row_labels = {N{1}, S(), S()};
  // Here the closing rows carry their words in the module column. Neither word reaches the JSON,
  // because those rows are picked by position.
  afile.cells = {{S("a.o")}, {S("total")}, {S("limit")}};
  EXPECT_EQ(render_json(afile, ReportKind::afile),
            "{\n"
            "  \"kind\": \"afile\",\n"
            "  \"regions\": [],\n"
            "  \"rows\": [\n"
            "    {\"label\": 1, \"module\": \"a.o\", \"values\": {}}\n"
            "  ],\n"
            "  \"total\": {}\n"
            "}\n");
}

// Every fixture, both kinds: the JSON is valid and holds the table's regions, limits, rows (labels,
// texts, values as integers, in order) and totals.
TEST(ReportJson, HoldsTheWholeTableOfEveryFixture) {
  // The directory iterator does not descend into subfolders, so "real" is listed beside its
  // parent.
  std::vector<std::filesystem::path> maps;
  for (const auto& folder : {testing::fixture(""), testing::fixture("real")})
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().extension() == ".map") maps.push_back(e.path());
  // Without a minimum, a missing set of maps would let the loops below pass without checking
  // anything.
  ASSERT_GE(maps.size(), 12u);

  for (const auto& map : maps) {
    for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
      SCOPED_TRACE(map.filename().string() + " " + kind_name(kind));
      auto table = read_map_report(map, kind);
      ASSERT_TRUE(table.ok()) << table.reason();
      const std::size_t n_texts = kind == ReportKind::ofile ? 2 : 1;
      const std::size_t n_rows = table->cells.size() - 2;
      auto json = testing::parse_json(render_json(*table, kind));
      ASSERT_TRUE(json);

      EXPECT_EQ((*json)["kind"].str(), kind_name(kind));
      const auto& regions = (*json)["regions"].array();
      // The sizes are asserted before the loops that index by them, so a wrong count ends the test
      // instead of reading past the end.
      ASSERT_EQ(regions.size(), table->column_names.size() - n_texts);
      for (std::size_t i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i]["name"].str(), table->column_names[n_texts + i]);
        EXPECT_EQ(regions[i]["limit"].unsigned_integer(),
                  std::get<N>(table->cells[n_rows + 1][n_texts + i]));
      }
      // A failed ASSERT inside this lambda leaves only the lambda, and the test goes on with the
      // next row.
      auto expect_values = [&](const testing::Json& values, const std::vector<ReportCell>& row) {
        ASSERT_EQ(values.object().size(), regions.size());
        for (std::size_t i = 0; i < regions.size(); ++i) {
          // Members are read by position, so this checks the order of the keys as well as their
          // names.
          EXPECT_EQ(values.object()[i].first, table->column_names[n_texts + i]);
          EXPECT_EQ(values.object()[i].second.unsigned_integer(), std::get<N>(row[n_texts + i]));
        }
      };
      const auto& rows = (*json)["rows"].array();
      ASSERT_EQ(rows.size(), n_rows);
      for (std::size_t r = 0; r < n_rows; ++r) {
        EXPECT_EQ(rows[r]["label"].unsigned_integer(), std::get<N>(table->row_labels[r]));
        EXPECT_EQ(rows[r]["module"].str(), std::get<S>(table->cells[r][0]));
        if (kind == ReportKind::ofile) {
          EXPECT_EQ(rows[r]["name"].str(), std::get<S>(table->cells[r][1]));
        }
        expect_values(rows[r]["values"], table->cells[r]);
      }
      expect_values((*json)["total"], table->cells[n_rows]);
    }
  }
}

}  // namespace
}  // namespace mapfile
