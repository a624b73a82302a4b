/*
 * Checks the overview in two ways: against the report, which gives used and limit for the same
 * regions, over every fixture map, and against known cells of single maps. overview_of reads and
 * parses a map for most tests, and child looks up cells by name in the resulting trees. The cells
 * found are pointers into the Overview, so each test that looks them up keeps it in a local
 * variable. The last test covers the thresholds of fullness and needs no map.
 */
#include "mapfile/overview/overview.h"

#include <gtest/gtest.h>

#include <functional>

#include "mapfile/reader/map_text.h"
#include "mapfile/report/map_usage.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;

// A failure is recorded with EXPECT, since ASSERT works only in functions that return void, and an
// empty Overview is returned. Callers must therefore check the size before they index treemaps.
Overview overview_of(const fs::path& path) {
  auto text = read_map_text(path);
  EXPECT_TRUE(text.ok()) << text.reason();
  if (!text) return {};
  auto overview = make_overview(*text, path);
  EXPECT_TRUE(overview.ok()) << overview.reason();
  return overview.ok() ? std::move(overview).value() : Overview{};
}

// Searches the direct children only and gives the first match, or null. The pointer is good for as
// long as the parent is.
const OverviewCell* child(const OverviewCell& parent, std::string_view name) {
  for (const OverviewCell& c : parent.children)
    if (c.name == name) return &c;
  return nullptr;
}

// What may stand below a cell of each kind.
bool may_hold(CellKind parent, CellKind kid) {
  // Symbols, sections and fill fall to the default: they are leaves.
  switch (parent) {
    case CellKind::region:
      return kid == CellKind::archive || kid == CellKind::object || kid == CellKind::fill;
    case CellKind::archive: return kid == CellKind::member;
    case CellKind::object:
    case CellKind::member: return kid == CellKind::symbol || kid == CellKind::section;
    default: return false;
  }
}

std::vector<fs::path> fixture_maps() {
  std::vector<fs::path> maps;
  // directory_iterator does not descend, so the subfolders are named next to the fixture folder
  // itself.
  for (const char* folder : {"", "real", "symbols"})
    for (const auto& entry : fs::directory_iterator(testing::fixture(folder)))
      if (entry.path().extension() == ".map") maps.push_back(entry.path());
  return maps;
}

TEST(Overview, OverEveryFixtureTheBarsAreTheReportsTotalsAndEachTreeAddsUp) {
  for (const fs::path& path : fixture_maps()) {
    SCOPED_TRACE(path.filename().string());
    const Overview overview = overview_of(path);
    auto report = read_map_report(path, ReportKind::afile);
    if (!report) {  // a map without regions: the overview has none either
      EXPECT_TRUE(overview.regions.empty());
      EXPECT_TRUE(overview.treemaps.empty());
      continue;
    }
    // The last two rows of the report are the total and the limit; the rows before them are not
    // needed here.
    const auto& cells = report->cells;
    const auto& total = cells[cells.size() - 2];
    const auto& limit = cells[cells.size() - 1];
    // Column 0 is not a region, so region c stands in column c + 1. The two size checks also guard
    // the indexing in the loop.
    ASSERT_EQ(overview.regions.size(), report->column_names.size() - 1);
    ASSERT_EQ(overview.treemaps.size(), overview.regions.size());
    for (std::size_t c = 0; c < overview.regions.size(); ++c) {
      const RegionUsage& region = overview.regions[c];
      SCOPED_TRACE(region.name);
      EXPECT_EQ(region.name, report->column_names[c + 1]);
      EXPECT_EQ(region.used, std::get<std::uint64_t>(total[c + 1]));
      EXPECT_EQ(region.limit, std::get<std::uint64_t>(limit[c + 1]));

      const OverviewCell& tree = overview.treemaps[c];
      EXPECT_EQ(tree.kind, CellKind::region);
      EXPECT_EQ(tree.name, region.name);
      EXPECT_EQ(tree.bytes, region.used);
      // A std::function, because the lambda has to call itself for each child. A cell without
      // children has nothing to add up and ends the descent.
      std::function<void(const OverviewCell&)> check = [&](const OverviewCell& cell) {
        if (cell.children.empty()) return;
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < cell.children.size(); ++i) {
          const OverviewCell& kid = cell.children[i];
          EXPECT_TRUE(may_hold(cell.kind, kid.kind)) << cell.name << " > " << kid.name;
          EXPECT_GT(kid.bytes, 0u) << kid.name;
          // Siblings run from largest to smallest; equal sizes may follow each other.
          if (i > 0) {
            EXPECT_GE(cell.children[i - 1].bytes, kid.bytes) << kid.name;
          }
          // Both sides are truth values: why_name is empty exactly when the cell is neither a
          // member nor a symbol.
          EXPECT_EQ(kid.why_name.empty(),
                    kid.kind != CellKind::member && kid.kind != CellKind::symbol);
          sum += kid.bytes;
          check(kid);
        }
        // The sum must match exactly, so bytes that no symbol accounts for still need a cell of
        // their own.
        EXPECT_EQ(sum, cell.bytes) << cell.name;
      };
      check(tree);
    }
  }
}

TEST(Overview, TheCortexM4LinkCellByCell) {
  const Overview overview = overview_of(testing::fixture("arm_en.map"));
  ASSERT_EQ(overview.treemaps.size(), 3u);
  const OverviewCell& flash = overview.treemaps[0];

  // An archive member and its one symbol: memcpy, 0x134 bytes.
  const OverviewCell* libc = child(flash, "libc.a");
  ASSERT_NE(libc, nullptr);
  EXPECT_EQ(libc->kind, CellKind::archive);
  EXPECT_NE(libc->detail.find("arm-none-eabi/lib/thumb/v7e-m+fp/hard/libc.a"), std::string::npos);
  const OverviewCell* memcpy_o = child(*libc, "lib_a-memcpy.o");
  ASSERT_NE(memcpy_o, nullptr);
  // The name has the archive(member) form that why_it_is_here accepts.
  EXPECT_EQ(memcpy_o->why_name, "libc.a(lib_a-memcpy.o)");
  ASSERT_EQ(memcpy_o->children.size(), 1u);
  EXPECT_EQ(memcpy_o->children[0].name, "memcpy");
  EXPECT_EQ(memcpy_o->children[0].bytes, 0x134u);

  // Five handlers at one address are one cell of the section's 2 bytes, named after the first.
  const OverviewCell* startup = child(flash, "startup.o");
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->kind, CellKind::object);
  const OverviewCell* handlers = child(*startup, "HardFault_Handler");
  ASSERT_NE(handlers, nullptr);
  // Counting the bytes once per name would give 10 instead of 2.
  EXPECT_EQ(handlers->bytes, 2u);
  EXPECT_EQ(handlers->detail,
            "HardFault_Handler, PendSV_Handler, NMI_Handler, Default_Handler, SVC_Handler");

  // A section without symbol lines keeps its bytes under its own name.
  const OverviewCell* util = child(flash, "util.o");
  ASSERT_NE(util, nullptr);
  const OverviewCell* prefix = child(*util, ".rodata.s_prefix");
  ASSERT_NE(prefix, nullptr);
  EXPECT_EQ(prefix->kind, CellKind::section);
  EXPECT_EQ(prefix->bytes, 4u);

  // The fill gaps, the one written with its fill bytes ("ff") among them: 0x2c + 4 * 2 + 2.
  const OverviewCell* fill = child(flash, "*fill*");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->kind, CellKind::fill);
  EXPECT_EQ(fill->bytes, 54u);
  // The fill bytes must not be taken for the name of a file.
  EXPECT_EQ(child(flash, "ff"), nullptr);
  // RAM: two alignment gaps and the heap and stack reserved by ._user_heap_stack.
  const OverviewCell* ram_fill = child(overview.treemaps[1], "*fill*");
  ASSERT_NE(ram_fill, nullptr);
  // 3 + 7 + 512 + 1024 = 1546 bytes.
  EXPECT_EQ(ram_fill->bytes, 3u + 7u + 0x200u + 0x400u);
}

TEST(Overview, ArchivesOfOneNameAreOneCellAsInTheReport) {
  const Overview overview = overview_of(testing::fixture("twolibs_same_name.map"));
  ASSERT_FALSE(overview.treemaps.empty());
  const OverviewCell* libx = child(overview.treemaps[0], "libx.a");
  ASSERT_NE(libx, nullptr);
  // All three members must be found under the single libx.a cell, whichever archive they came
  // from.
  for (const char* member : {"alpha.o", "beta.o", "common.o"})
    EXPECT_NE(child(*libx, member), nullptr) << member;
}

TEST(Overview, MapsWithoutRegionsOrMemoryMap) {
  // No regions is still a success, as overview_of expects ok; a text without a memory map, below,
  // is a failure.
  EXPECT_TRUE(overview_of(testing::fixture("host_en.map")).regions.empty());
  testing::TempDir dir;
  const fs::path plain = dir.write("plain.map", "Archive member included\nnothing else\n");
  // Calls make_overview directly, because overview_of would report the expected failure as an
  // error of the test.
  auto overview = make_overview(testing::read_file(plain), plain);
  ASSERT_FALSE(overview.ok());
  EXPECT_NE(overview.reason().find("has no memory map"), std::string::npos);
}

TEST(Fullness, AmberFrom80AndRedFrom95PerCent) {
  // Both thresholds belong to the higher class: 8000 of 10000 is high, 7999 is not. A limit of 0
  // is normal while nothing is used and critical from the first byte. In the last case the
  // division drops a remainder of 15, which leaves used 12 bytes below 80 %; with numbers this
  // large, used * 100 would not fit in 64 bits.
  const struct {
    std::uint64_t used, limit;
    Fullness expected;
  } cases[] = {
      {0, 100, Fullness::normal},          {7999, 10000, Fullness::normal},
      {8000, 10000, Fullness::high},       {9499, 10000, Fullness::high},
      {9500, 10000, Fullness::critical},   {10001, 10000, Fullness::critical},
      {0, 0, Fullness::normal},            {1, 0, Fullness::critical},
      {UINT64_MAX, UINT64_MAX, Fullness::critical},
      {UINT64_MAX / 100 * 80, UINT64_MAX, Fullness::normal},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fullness(c.used, c.limit), c.expected) << c.used << " of " << c.limit;
}

}  // namespace
}  // namespace mapfile
