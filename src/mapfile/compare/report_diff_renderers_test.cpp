// The three renderings of a report diff: CSV and JSON exactly, text by its lines.

#include <gtest/gtest.h>

#include "mapfile/report/map_usage.h"
#include "mapfile/compare/report_diff.h"
#include "mapfile/compare/report_diff_csv.h"
#include "mapfile/compare/report_diff_json.h"
#include "mapfile/compare/report_diff_text.h"
#include "mapfile/test_files.h"
#include "mapfile/test_json.h"

namespace mapfile {
namespace {

using V = DiffValue;

// A region whose length changed, one of the old map only, one of the new map only, and one that
// stayed; a module text that needs quoting in CSV.
ReportDiff mixed_diff() {
  // Filled by hand, without diff_reports, so the renderers are tested on their own. The values of
  // each row and the totals stand in the order of the regions and have to be extended together
  // with them.
  ReportDiff diff;
  diff.kind = ReportKind::afile;
  diff.regions = {
      {"FLASH", 100, 200}, {"RAM", 50, std::nullopt}, {"SRAM2", std::nullopt, 10}, {"ROM", 64, 64}};
  // The first row's largest change is 9 and the second's is 10, the reverse of the order
  // diff_reports gives. The expected outputs list them as they stand here, so the renderers must
  // not sort.
  diff.rows = {
      {"lib,x.a", "", DiffStatus::changed, {V{40, 38}, V{0, 0}, V{0, 9}, V{3, 3}}},
      {"a.o", "", DiffStatus::removed, {V{10, 0}, V{5, 0}, V{0, 0}, V{0, 0}}},
  };
  // These are the column sums of the two rows, for example FLASH 40 + 10 = 50 and 38 + 0 = 38.
  diff.totals = {V{50, 38}, V{5, 0}, V{0, 9}, V{3, 3}};
  return diff;
}

TEST(RenderDiffCsv, WritesRowsThenTotalLimitAndShareLines) {
  // Shares are the totals over the limits: 38 of 200 is 19.00, and 3 of 64 is 4.6875, rounded to
  // 4.69. RAM has no new limit, so its limit group is 50 followed by two empty fields, while SRAM2
  // has only its middle field filled.
  EXPECT_EQ(render_diff_csv(mixed_diff()),
            "module,status,FLASH old,FLASH new,FLASH change,RAM old,RAM new,RAM change,"
            "SRAM2 old,SRAM2 new,SRAM2 change,ROM old,ROM new,ROM change\n"
            "\"lib,x.a\",changed,40,38,-2,0,0,0,0,9,+9,3,3,0\n"
            "a.o,removed,10,0,-10,5,0,-5,0,0,0,0,0,0\n"
            "total,,50,38,-12,5,0,-5,0,9,+9,3,3,0\n"
            "limit,,100,200,+100,50,,,,10,,64,64,0\n"
            "share %,,50.00,19.00,,10.00,,,,90.00,,4.69,4.69,\n");

  // The ofile form has one more text column, so the closing lines start with two empty fields.
  // Quotes in the region and member names must be doubled, and the header fields are quoted with
  // their suffix inside.
  ReportDiff ofile;
  ofile.kind = ReportKind::ofile;
  ofile.regions = {{"R\"1", 0, 0}};  // a region of length 0 has no share
  ofile.rows = {{"libx.a", "a\"b.o", DiffStatus::added, {V{0, 4}}}};
  ofile.totals = {V{0, 4}};
  EXPECT_EQ(render_diff_csv(ofile),
            "module,name,status,\"R\"\"1 old\",\"R\"\"1 new\",\"R\"\"1 change\"\n"
            "libx.a,\"a\"\"b.o\",added,0,4,+4\n"
            "total,,,0,4,+4\n"
            "limit,,,0,0,0\n"
            "share %,,,,,\n");
}

TEST(RenderDiffText, AlignsTheRowsAndGivesOneTotalLinePerRegion) {
  // When both maps give a region the same length, the total line names that length once, after the
  // second share, as for ROM. When the lengths differ, as for FLASH, each share carries its own.
  // Growth has a plus sign, and no change is a bare 0.
  EXPECT_EQ(render_diff_text(mixed_diff()),
            "module   status   FLASH old  FLASH new  FLASH change  RAM old  RAM new  RAM change  "
            "SRAM2 old  SRAM2 new  SRAM2 change  ROM old  ROM new  ROM change\n"
            "lib,x.a  changed         40         38            -2        0        0           0  "
            "        0          9            +9        3        3           0\n"
            "a.o      removed         10          0           -10        5        0          -5  "
            "        0          0             0        0        0           0\n"
            "\n"
            "total FLASH: 50 -> 38 bytes (-12), 50.00% of 100 bytes -> 19.00% of 200 bytes\n"
            "total RAM: 5 -> 0 bytes (-5), 10.00% of 50 bytes -> no such region\n"
            "total SRAM2: 0 -> 9 bytes (+9), no such region -> 90.00% of 10 bytes\n"
            "total ROM: 3 -> 3 bytes (0), 4.69% -> 4.69% of 64 bytes\n");

  // A region of length 0 exists but has no share, so its wording must differ from "no such
  // region". The line is asked for directly by region index, without any rows.
  ReportDiff empty_region;
  empty_region.regions = {{"Z", 0, 0}};
  empty_region.totals = {V{0, 0}};
  EXPECT_EQ(diff_total_line(empty_region, 0),
            "total Z: 0 -> 0 bytes (0), a region of 0 bytes -> a region of 0 bytes");
}

TEST(RenderDiffJson, WritesEveryValueAsOldNewAndChange) {
  // The changes are those of the CSV without the plus sign: FLASH grows from 100 to 200 and shows
  // 100, not +100. RAM and SRAM2 have null wherever one map lacks the region, but their used bytes
  // are still written as 0.
  EXPECT_EQ(render_diff_json(mixed_diff()),
            "{\n"
            "  \"kind\": \"afile\",\n"
            "  \"regions\": [\n"
            "    {\"name\": \"FLASH\", \"status\": \"changed\", \"limit\": {\"old\": 100, \"new\": "
            "200, \"change\": 100}, \"share\": {\"old\": 50.00, \"new\": 19.00}},\n"
            "    {\"name\": \"RAM\", \"status\": \"removed\", \"limit\": {\"old\": 50, \"new\": "
            "null, \"change\": null}, \"share\": {\"old\": 10.00, \"new\": null}},\n"
            "    {\"name\": \"SRAM2\", \"status\": \"added\", \"limit\": {\"old\": null, \"new\": "
            "10, \"change\": null}, \"share\": {\"old\": null, \"new\": 90.00}},\n"
            "    {\"name\": \"ROM\", \"status\": \"unchanged\", \"limit\": {\"old\": 64, \"new\": "
            "64, \"change\": 0}, \"share\": {\"old\": 4.69, \"new\": 4.69}}\n"
            "  ],\n"
            "  \"rows\": [\n"
            "    {\"module\": \"lib,x.a\", \"status\": \"changed\", \"values\": {\"FLASH\": "
            "{\"old\": 40, \"new\": 38, \"change\": -2}, \"RAM\": {\"old\": 0, \"new\": 0, "
            "\"change\": 0}, \"SRAM2\": {\"old\": 0, \"new\": 9, \"change\": 9}, \"ROM\": "
            "{\"old\": 3, \"new\": 3, \"change\": 0}}},\n"
            "    {\"module\": \"a.o\", \"status\": \"removed\", \"values\": {\"FLASH\": {\"old\": "
            "10, \"new\": 0, \"change\": -10}, \"RAM\": {\"old\": 5, \"new\": 0, \"change\": -5}, "
            "\"SRAM2\": {\"old\": 0, \"new\": 0, \"change\": 0}, \"ROM\": {\"old\": 0, \"new\": 0, "
            "\"change\": 0}}}\n"
            "  ],\n"
            "  \"total\": {\"FLASH\": {\"old\": 50, \"new\": 38, \"change\": -12}, \"RAM\": "
            "{\"old\": 5, \"new\": 0, \"change\": -5}, \"SRAM2\": {\"old\": 0, \"new\": 9, "
            "\"change\": 9}, \"ROM\": {\"old\": 3, \"new\": 3, \"change\": 0}}\n"
            "}\n");
}

// On the real pair, both kinds: valid JSON whose rows follow the diff, each value an object of
// exactly three integers with change = new - old.
TEST(RenderDiffJson, RealPairHoldsTheWholeDiff) {
  for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
    // An English and a Chinese map are paired, so matching the rows must not depend on the
    // language of the map.
    auto old_report = read_map_report(testing::fixture("arm_en.map"), kind);
    auto new_report = read_map_report(testing::fixture("arm_grown_zh.map"), kind);
    const ReportDiff diff = diff_reports(*old_report, *new_report, kind);
    auto json = testing::parse_json(render_diff_json(diff));
    // Parsing is the check for valid JSON. The lookups below need a parsed document, so a failure
    // ends the test here.
    ASSERT_TRUE(json);

    // A failed ASSERT inside this lambda returns from the lambda only; the test goes on with the
    // next row. The lambda must return void for ASSERT to compile.
    auto expect_values = [&](const testing::Json& values, const std::vector<DiffValue>& expected) {
      // Equal sizes make the access by position below valid, and also rule out extra regions.
      ASSERT_EQ(values.object().size(), diff.regions.size());
      for (std::size_t r = 0; r < diff.regions.size(); ++r) {
        // Entries are taken by position and then compared by name, so the order of the keys is
        // tested along with the values.
        const auto& [name, value] = values.object()[r];
        EXPECT_EQ(name, diff.regions[r].name);
        // Exactly three members, so that a further key beside old, new and change would be
        // noticed.
        ASSERT_EQ(value.object().size(), 3u);
        // Signed integers, because the change is negative where a value shrinks.
        const long long old_value = value["old"].integer(), new_value = value["new"].integer();
        EXPECT_EQ(old_value, (long long)expected[r].old_value);
        EXPECT_EQ(new_value, (long long)expected[r].new_value);
        EXPECT_EQ(value["change"].integer(), new_value - old_value);
      }
    };
    const auto& rows = (*json)["rows"].array();
    // Checked before the loop, which indexes diff.rows with positions of the JSON array.
    ASSERT_EQ(rows.size(), diff.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]["module"].str(), diff.rows[i].module);
      EXPECT_EQ(rows[i]["status"].str(), status_name(diff.rows[i].status));
      // Only ofile rows carry a name key, so it is looked up for that kind alone.
      if (kind == ReportKind::ofile) {
        EXPECT_EQ(rows[i]["name"].str(), diff.rows[i].name);
      }
      expect_values(rows[i]["values"], diff.rows[i].values);
    }
    // The totals use the same layout as a row's values, so the same check fits them.
    expect_values((*json)["total"], diff.totals);
  }
}

}  // namespace
}  // namespace mapfile
