/*
 * Tests the comparison of two reports in three ways: on fixture maps whose differences are known
 * byte by byte, on properties that must hold for any pair of maps (no change against itself, a
 * mirrored result when swapped), and on small hand-built tables for the cases the fixtures do not
 * isolate. diff_files runs the path from map to diff, and changed_rows reduces a diff to the rows
 * worth listing. The hand-built tables must end with a total and a limit row, because diff_reports
 * finds them by position.
 */
#include "mapfile/compare/report_diff.h"

#include <gtest/gtest.h>

#include <map>

#include "mapfile/report/map_usage.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

using N = std::uint64_t;
using S = std::string;
using V = DiffValue;

}  // namespace

// Readable failures.
void PrintTo(const DiffValue& v, std::ostream* os) {
  *os << "{" << v.old_value << ", " << v.new_value << "}";
}
// GoogleTest finds PrintTo by argument-dependent lookup, which does not look inside an unnamed
// namespace. Both overloads therefore stand directly in mapfile, beside their types, and the
// unnamed namespace is closed before them and reopened after.
void PrintTo(const DiffRow& row, std::ostream* os) {
  *os << "{" << row.module << ", " << row.name << ", " << status_name(row.status) << ",";
  for (const DiffValue& v : row.values) *os << " {" << v.old_value << ", " << v.new_value << "}";
  *os << "}";
}

namespace {

ReportDiff diff_files(std::string_view old_map, std::string_view new_map, ReportKind kind) {
  auto old_report = read_map_report(testing::fixture(old_map), kind);
  auto new_report = read_map_report(testing::fixture(new_map), kind);
  // EXPECT and not ASSERT, because a fatal assertion compiles only in a function that returns
  // void.
  EXPECT_TRUE(old_report.ok() && new_report.ok());
  return diff_reports(*old_report, *new_report, kind);
}

// Old and new lengths are equal throughout, so a diff of two arm maps must report each of these
// regions as unchanged.
const std::vector<DiffRegion> arm_regions{
    {"FLASH", 262144, 262144}, {"RAM", 65536, 65536}, {"CCMRAM", 16384, 16384}};

// The rows that changed, in the diff's order; every other row must hold equal values.
std::vector<DiffRow> changed_rows(const ReportDiff& diff) {
  std::vector<DiffRow> changed;
  for (const DiffRow& row : diff.rows) {
    if (row.status == DiffStatus::unchanged) {
      // Checked while filtering, so a row wrongly marked unchanged fails here instead of dropping
      // silently out of the list.
      for (const DiffValue& value : row.values) EXPECT_EQ(value.old_value, value.new_value);
    } else {
      changed.push_back(row);
    }
  }
  return changed;
}

// arm_grown_*.map is arm_en.map's link with uart_write_line added to libdrv.a(uart.o) (0x34 bytes
// of code and a 3-byte string), called from main (main grows from 0x9c to 0xa4 bytes), and sum8
// (0x18 bytes) from a new member libutil.a(sum.o). The FLASH fill gaps shift: one new gap of 1 byte
// between .rodata inputs, and the 0xFF fill at the end of .rodata grows from 2 to 10 bytes; that
// line carries its fill bytes, so the report files it under the module "ff".
TEST(ReportDiff, TheGrownLinkShowsExactlyThatGrowth) {
  // Listed in the order the diff must give, by largest change: uart.o grows by 0x34 + 3 = 55
  // bytes, sum.o by 0x18 = 24, then ff and main.o by 8 each, where the tie is settled by module
  // name.
  const std::vector<DiffRow> ofile_changes{
      {"libdrv.a", "uart.o", DiffStatus::changed, {V{180, 235}, V{72, 72}, V{0, 0}}},
      {"libutil.a", "sum.o", DiffStatus::added, {V{0, 24}, V{0, 0}, V{0, 0}}},
      {"ff", "ff", DiffStatus::changed, {V{2, 10}, V{0, 0}, V{0, 0}}},
      {"main.o", "main.o", DiffStatus::changed, {V{178, 186}, V{53, 53}, V{256, 256}}},
  };
  // Members are summed per archive here, so libutil.a is changed and not added: the archive was
  // already in the old map, and only its member sum.o is new. The *fill* row appears in this kind
  // only, with the one new gap byte.
  const std::vector<DiffRow> afile_changes{
      {"libdrv.a", "", DiffStatus::changed, {V{435, 490}, V{89, 89}, V{0, 0}}},
      {"libutil.a", "", DiffStatus::changed, {V{377, 401}, V{136, 136}, V{0, 0}}},
      {"ff", "", DiffStatus::changed, {V{2, 10}, V{0, 0}, V{0, 0}}},
      {"main.o", "", DiffStatus::changed, {V{178, 186}, V{53, 53}, V{256, 256}}},
      {"*fill*", "", DiffStatus::changed, {V{52, 53}, V{1546, 1546}, V{0, 0}}},
  };
  // English, Chinese and CR LF maps of the same links give the same diff.
  for (auto [old_map, new_map] :
       {std::pair{"arm_en.map", "arm_grown_en.map"}, std::pair{"arm_zh.map", "arm_grown_zh.map"},
        std::pair{"arm_crlf.map", "arm_grown_zh.map"}}) {
    // Names the pair of maps in each failure message of this round, since the expectations are
    // shared by all three pairs.
    SCOPED_TRACE(std::string(old_map) + " -> " + new_map);
    const ReportDiff ofile = diff_files(old_map, new_map, ReportKind::ofile);
    EXPECT_EQ(ofile.regions, arm_regions);
    EXPECT_EQ(changed_rows(ofile), ofile_changes);
    // The ofile totals leave out the fill gaps (*fill* and ff).
    EXPECT_EQ(ofile.totals, (std::vector<DiffValue>{
                                {3312 - 52, 3408 - 53}, {2956 - 1546, 2956 - 1546}, {256, 256}}));

    const ReportDiff afile = diff_files(old_map, new_map, ReportKind::afile);
    EXPECT_EQ(afile.regions, arm_regions);
    EXPECT_EQ(changed_rows(afile), afile_changes);
    // The total grows by 96 bytes, the sum of the five changes above: 55 + 24 + 8 + 8 + 1. The
    // ofile total grows by 95, without the 1 byte of *fill*.
    EXPECT_EQ(afile.totals, (std::vector<DiffValue>{{3312, 3408}, {2956, 2956}, {256, 256}}));
  }
}

TEST(ReportDiff, SameLinkHasNoChangeWhateverItsLanguageAndLineEnds) {
  for (auto [old_map, new_map] :
       {std::pair{"arm_en.map", "arm_zh.map"}, std::pair{"arm_en.map", "arm_crlf.map"},
        std::pair{"host_en.map", "host_en.map"},
        std::pair{"twolibs_same_name.map", "twolibs_same_name.map"},
        std::pair{"real/19_arm-stm32h7-touchgfx-cpp-cref.map",
                  "real/19_arm-stm32h7-touchgfx-cpp-cref.map"}}) {
    for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
      SCOPED_TRACE(std::string(old_map) + " -> " + new_map);
      const ReportDiff diff = diff_files(old_map, new_map, kind);
      auto report = read_map_report(testing::fixture(new_map), kind);
      // The report's last two rows are the total and the limit. Equal counts mean that every row
      // found its partner: a row left unmatched would appear twice, once as removed and once as
      // added.
      EXPECT_EQ(diff.rows.size(), report->cells.size() - 2);
      // changed_rows also compares the values of the rows it leaves out, so an empty result covers
      // every row.
      EXPECT_EQ(changed_rows(diff), std::vector<DiffRow>{});
      // A map with only the default region has no region columns, so for host_en.map these loops
      // have nothing to visit and the checks above carry the test.
      for (const DiffRegion& region : diff.regions)
        EXPECT_EQ(region.status(), DiffStatus::unchanged);
      for (const DiffValue& total : diff.totals) EXPECT_EQ(total.old_value, total.new_value);
    }
  }
}

// Swapping the maps swaps every old and new value, added and removed rows, and the regions of one
// map only; the order of the rows stays (it depends on the size of the changes alone).
TEST(ReportDiff, SwappingTheMapsMirrorsTheDiff) {
  // Added and removed trade places, while changed and unchanged are their own mirror images.
  auto mirrored = [](DiffStatus s) {
    return s == DiffStatus::added     ? DiffStatus::removed
           : s == DiffStatus::removed ? DiffStatus::added
                                      : s;
  };
  for (auto [a, b] :
       {std::pair{"arm_en.map", "arm_grown_en.map"}, std::pair{"host_en.map", "arm_zh.map"},
        std::pair{"real/15_xtensa-esp32-idf-cmake-cref.map",
                  "real/19_arm-stm32h7-touchgfx-cpp-cref.map"},
        std::pair{"twolibs_same_name.map", "arm_en.map"}}) {
    for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
      SCOPED_TRACE(std::string(a) + " <-> " + b);
      const ReportDiff forth = diff_files(a, b, kind), back = diff_files(b, a, kind);
      // Compared first, because the lookups below start from the rows and regions of one direction
      // and would not notice extra ones in the other.
      ASSERT_EQ(forth.rows.size(), back.rows.size());
      ASSERT_EQ(forth.regions.size(), back.regions.size());
      // Keyed by name, because the two directions may number the regions differently: each diff
      // lists the regions of its own old map first.
      std::map<std::string, DiffValue> total_back;
      for (std::size_t r = 0; r < back.regions.size(); ++r) {
        total_back[back.regions[r].name] = back.totals[r];
      }
      for (std::size_t r = 0; r < forth.regions.size(); ++r) {
        const DiffRegion& region = forth.regions[r];
        // The region is searched by name in the other diff, and its status there must be the
        // mirror image of the one here.
        EXPECT_EQ(mirrored(region.status()),
                  std::find_if(back.regions.begin(), back.regions.end(), [&](const DiffRegion& x) {
                    return x.name == region.name;
                  })->status());
        EXPECT_EQ(total_back[region.name],
                  (V{forth.totals[r].new_value, forth.totals[r].old_value}));
      }
      // Holds pointers into back.rows, which must not be changed while the map is in use.
      std::map<std::pair<S, S>, const DiffRow*> rows_back;
      for (const DiffRow& row : back.rows) rows_back[{row.module, row.name}] = &row;
      for (const DiffRow& row : forth.rows) {
        // For an unknown key, operator[] inserts a null pointer, which the next line turns into a
        // failure before it is dereferenced.
        const DiffRow* other = rows_back[{row.module, row.name}];
        ASSERT_NE(other, nullptr) << row.module << " " << row.name;
        EXPECT_EQ(other->status, mirrored(row.status));
        for (std::size_t r = 0; r < forth.regions.size(); ++r) {
          // The position of the same region in the other diff, needed because a row's values
          // follow the region order of their own diff.
          const std::size_t r_back =
              std::find_if(back.regions.begin(), back.regions.end(),
                           [&](const DiffRegion& x) { return x.name == forth.regions[r].name; }) -
              back.regions.begin();
          EXPECT_EQ(other->values[r_back], (V{row.values[r].new_value, row.values[r].old_value}));
        }
      }
    }
  }
}

// A small report of kind afile (labels and the closing rows as compute_report writes them).
ReportTable afile_report(std::vector<S> regions, std::vector<std::pair<S, std::vector<N>>> rows,
                         std::vector<N> limits) {
  // Each row must bring one number per region, as the loop below indexes its values by region.
  ReportTable t;
  t.column_names = {"module"};
  t.column_names.insert(t.column_names.end(), regions.begin(), regions.end());
  // The totals are added up from the rows, so a test states only rows and limits and the total row
  // cannot disagree with them.
  std::vector<N> totals(regions.size(), 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Data rows are numbered from 1; the two closing rows get an empty label and carry their word
    // in the module column.
    t.row_labels.emplace_back(N{r + 1});
    std::vector<ReportCell> cells{rows[r].first};
    for (std::size_t c = 0; c < regions.size(); ++c) {
      cells.emplace_back(rows[r].second[c]);
      totals[c] += rows[r].second[c];
    }
    t.cells.push_back(cells);
  }
  // The order matters: diff_reports takes the last row as the limits and the one before it as the
  // totals.
  for (auto [what, values] : {std::pair{"total", totals}, std::pair{"limit", limits}}) {
    t.row_labels.emplace_back(S());
    std::vector<ReportCell> cells{S(what)};
    for (N v : values) cells.emplace_back(v);
    t.cells.push_back(cells);
  }
  return t;
}

TEST(ReportDiff, KeepsRowsAndRegionsOfOneMapAndSortsByTheLargestChange) {
  const ReportTable old_report = afile_report(
      {"FLASH", "RAM"}, {{"a.o", {10, 5}}, {"b.o", {40, 0}}, {"d.o", {7, 7}}, {"e.o", {1, 1}}},
      {100, 50});
  // Regions and rows stand in a different order than in the old report, so a comparison by
  // position would fail. FLASH is the second region here but the first of the diff, and b.o comes
  // last instead of second.
  const ReportTable new_report = afile_report(
      {"SRAM2", "FLASH"}, {{"e.o", {1, 1}}, {"d.o", {0, 7}}, {"c.o", {0, 7}}, {"b.o", {9, 38}}},
      {10, 200});
  const ReportDiff diff = diff_reports(old_report, new_report, ReportKind::afile);
  // The old map's FLASH and RAM keep their places and SRAM2 follows, although the new map lists it
  // first.
  EXPECT_EQ(diff.regions,
            (std::vector<DiffRegion>{
                {"FLASH", 100, 200}, {"RAM", 50, std::nullopt}, {"SRAM2", std::nullopt, 10}}));
  EXPECT_EQ(diff.regions[0].status(), DiffStatus::changed);
  EXPECT_EQ(diff.regions[1].status(), DiffStatus::removed);
  EXPECT_EQ(diff.regions[2].status(), DiffStatus::added);
  // Largest absolute change first, over all regions: a.o loses 10 FLASH bytes, b.o gains 9 SRAM2
  // bytes, c.o and d.o change by 7 (equal: by module), e.o moves 1 byte from RAM to SRAM2.
  EXPECT_EQ(diff.rows, (std::vector<DiffRow>{
                           {"a.o", "", DiffStatus::removed, {V{10, 0}, V{5, 0}, V{0, 0}}},
                           {"b.o", "", DiffStatus::changed, {V{40, 38}, V{0, 0}, V{0, 9}}},
                           {"c.o", "", DiffStatus::added, {V{0, 7}, V{0, 0}, V{0, 0}}},
                           {"d.o", "", DiffStatus::changed, {V{7, 7}, V{7, 0}, V{0, 0}}},
                           {"e.o", "", DiffStatus::changed, {V{1, 1}, V{1, 0}, V{0, 1}}},
                       }));
  // Column sums of the rows above: FLASH goes from 10 + 40 + 7 + 1 = 58 to 38 + 7 + 7 + 1 = 53.
  // RAM has no column in the new report and ends at 0; SRAM2 starts from 0.
  EXPECT_EQ(diff.totals, (std::vector<DiffValue>{{58, 53}, {13, 0}, {0, 10}}));
}

TEST(ReportDiff, OfileRowsAreMatchedByModuleAndName) {
  // Builds an ofile table with a single region. Here the two text columns come before the numbers,
  // so the region column starts at index 2.
  auto ofile_report = [](std::vector<std::array<S, 2>> rows, std::vector<N> flash) {
    ReportTable t;
    t.column_names = {"module", "name", "FLASH"};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      t.row_labels.emplace_back(N{r + 1});
      t.cells.push_back({rows[r][0], rows[r][1], flash[r]});
    }
    t.row_labels.insert(t.row_labels.end(), {S("total"), S("limit")});
    // The total is 0 and not the sum of the rows, which is harmless because this test compares
    // rows only.
    t.cells.push_back({S(), S(), N{0}});
    t.cells.push_back({S(), S(), N{1000}});
    return t;
  };
  // All rows share the member name common.o, so only the module tells them apart. One row even has
  // the same text as module and name and must not be mixed up with the archives' members.
  const ReportDiff diff = diff_reports(
      ofile_report({{"libx.a", "common.o"}, {"liby.a", "common.o"}, {"common.o", "common.o"}},
                   {1, 2, 3}),
      ofile_report({{"liby.a", "common.o"}, {"libx.a", "common.o"}, {"libz.a", "common.o"}},
                   {2, 5, 3}),
      ReportKind::ofile);
  // Order by change: libx.a by 4, then common.o and libz.a by 3 each in module order, then liby.a
  // by 0. liby.a is matched although its position differs between the two reports.
  EXPECT_EQ(diff.rows, (std::vector<DiffRow>{
                           {"libx.a", "common.o", DiffStatus::changed, {V{1, 5}}},
                           {"common.o", "common.o", DiffStatus::removed, {V{3, 0}}},
                           {"libz.a", "common.o", DiffStatus::added, {V{0, 3}}},
                           {"liby.a", "common.o", DiffStatus::unchanged, {V{2, 2}}},
                       }));
}

TEST(ReportDiff, ChangeTextIsExactAtTheEndsOfTheRange) {
  const N max = UINT64_MAX;
  // The pairs 0 -> max and max -> 0 have a difference beyond any signed 64-bit integer. The last
  // pair differs by 1 at the top of the range, which a double could not tell from no change.
  struct Case {
    V value;
    S signed_text, plain_text;
    N size;
  } cases[] = {
      {{0, 0}, "0", "0", 0},
      {{7, 7}, "0", "0", 0},
      {{1, 0}, "-1", "-1", 1},
      {{0, max}, "+18446744073709551615", "18446744073709551615", max},
      {{max, 0}, "-18446744073709551615", "-18446744073709551615", max},
      {{max - 1, max}, "+1", "1", 1},
  };
  for (const auto& c : cases) {
    // Called without the second argument, this also pins the default, which writes the plus sign.
    EXPECT_EQ(change_text(c.value), c.signed_text);
    EXPECT_EQ(change_text(c.value, false), c.plain_text);
    EXPECT_EQ(change_size(c.value), c.size);
  }
}

}  // namespace
}  // namespace mapfile
