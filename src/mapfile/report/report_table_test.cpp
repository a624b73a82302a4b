#include "mapfile/report/report_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "mapfile/report/report_csv.h"

namespace mapfile {
namespace {

constexpr auto afile = ReportKind::afile;
constexpr auto ofile = ReportKind::ofile;
constexpr std::uint64_t max64 = std::numeric_limits<std::uint64_t>::max();

MemoryRegion region(std::string name, std::uint64_t start, std::uint64_t limit) {
  return {std::move(name), start, uint128(start) + limit, limit};
}

// An entry as report_entries gives it: module name and member name already derived.
SectionEntry entry(std::uint64_t address, std::uint64_t size, std::string module,
                   std::string name) {
  return {address, size, std::move(module), std::move(name)};
}
SectionEntry fill(std::uint64_t address, std::uint64_t size) {
  return {address, size, "*fill*", std::nullopt};
}

std::string report_csv(const std::vector<SectionEntry>& entries,
                       const std::vector<MemoryRegion>& columns, ReportKind kind,
                       std::string_view key = "module") {
  auto table = compute_report(entries, columns, kind, key);
  EXPECT_TRUE(table.ok()) << table.reason();
  return table.ok() ? render_csv(*table) : "";
}

TEST(ReportEntries, DeriveModuleAndNameFromTheTextAsWritten) {
  const std::string memory_map =
      " .text          0x08000000       0x10 lib/libdrv.a(uart.o)\n"
      " *fill*         0x08000010        0x2 \n"
      " .text.main     0x08000012       0x20 build/main.o\n"
      " .rodata        0x08000040        0x4 /opt/gcc/libc.a(lib_a-impure.o)\n"
      " *fill*         0x08000044        0xc \n"
      " *fill*         0x08000050        0x2 ff\n";
  auto entries = report_entries(memory_map);
  ASSERT_TRUE(entries.ok()) << entries.reason();
  // Section entries in text order, then the fill gaps in text order. A fill line carrying its fill
  // bytes is an input-section line whose module is the one word after the size.
  EXPECT_EQ(*entries, (std::vector<SectionEntry>{
                          {0x08000000, 0x10, "libdrv.a", "uart.o"},
                          {0x08000012, 0x20, "main.o", "main.o"},
                          {0x08000040, 0x4, "libc.a", "lib_a-impure.o"},
                          {0x08000050, 0x2, "ff", "ff"},
                          {0x08000010, 0x2, "*fill*", std::nullopt},
                          {0x08000044, 0xc, "*fill*", std::nullopt},
                      }));

  auto bad = report_entries(" .text 0x0800zz00 0x10 a.o\n");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.reason().find("0x0800zz00"), std::string::npos) << bad.reason();
}

TEST(RegionColumns, LeaveOutEveryRegionWhoseNameContainsDefault) {
  const std::vector<MemoryRegion> regions = {
      region("FLASH", 0x08000000, 0x1000), region("*default*", 0, max64),
      region("RAM_default_pool", 0x30000000, 0x10), region("RAM", 0x20000000, 0x100),
      region("DEFAULT", 0x40000000, 0x10)};
  const auto columns = region_columns(regions);
  EXPECT_EQ(columns, (std::vector<MemoryRegion>{regions[0], regions[3], regions[4]}));
  EXPECT_EQ(sort_keys(columns), (std::vector<std::string>{"module", "FLASH", "RAM", "DEFAULT"}));
  EXPECT_EQ(sort_keys({}), (std::vector<std::string>{"module"}));

  // A left-out region is no sort key either.
  auto table = compute_report({}, columns, afile, "*default*");
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.reason(), "no sort key *default*: this map offers module, FLASH, RAM, DEFAULT");
}

TEST(ComputeReport, RegionBoundsAreInclusiveAtBothEnds) {
  // RAM2 starts where RAM ends (start + limit): an entry at that address counts in both.
  const std::vector<MemoryRegion> columns = {region("RAM", 0x1000, 0x100),
                                             region("RAM2", 0x1100, 0x100)};
  const std::vector<SectionEntry> entries = {
      entry(0x0fff, 1, "below.o", "below.o"),     // before RAM: nowhere
      entry(0x1000, 2, "first.o", "first.o"),     // RAM's first byte
      entry(0x10ff, 4, "last.o", "last.o"),       // RAM's last byte, reaching past its end
      entry(0x1100, 8, "edge.o", "edge.o"),       // start + limit of RAM, start of RAM2
      entry(0x1201, 16, "beyond.o", "beyond.o"),  // after RAM2's bound: nowhere, still a row
  };
  EXPECT_EQ(report_csv(entries, columns, afile),
            ",module,RAM,RAM2\n"
            "1,last.o,4,0\n"
            "2,first.o,2,0\n"
            "3,edge.o,8,8\n"
            "4,beyond.o,0,0\n"
            "5,below.o,0,0\n"
            ",total,14,8\n"
            ",limit,256,256\n");
}

TEST(ComputeReport, BoundsBeyondSixtyFourBitsDoNotWrap) {
  // start + limit exceeds 64 bits: a wrapped end would be 0x0f and hold nothing.
  const std::vector<MemoryRegion> columns = {region("HIGH", max64 - 0xf0, 0x100)};
  const std::vector<SectionEntry> entries = {entry(max64, 3, "top.o", "top.o"),
                                             entry(0x5, 7, "low.o", "low.o")};
  EXPECT_EQ(report_csv(entries, columns, ofile),
            ",module,name,HIGH\n"
            "1,top.o,top.o,3\n"
            "2,low.o,low.o,0\n"
            "total,,,3\n"
            "limit,,,256\n");
}

// One small link: an archive with two members, an object with the same file name as a member, two
// objects with one base name in different folders, and fill gaps in both regions.
const std::vector<MemoryRegion> two_regions = {region("FLASH", 0x08000000, 0x1000),
                                               region("RAM", 0x20000000, 0x100)};
const std::vector<SectionEntry> small_link = {
    entry(0x08000000, 0x40, "libdrv.a", "uart.o"),
    entry(0x20000000, 0x10, "libdrv.a", "uart.o"),
    entry(0x08000040, 0x20, "libdrv.a", "spi.o"),
    entry(0x08000060, 0x30, "uart.o", "uart.o"),
    entry(0x08000090, 0x08, "common.o", "common.o"),
    entry(0x20000010, 0x04, "common.o", "common.o"),
    entry(0x08000098, 0x08, "common.o", "common.o"),
    entry(0x080000a0, 0x02, "Main.o", "Main.o"),
    entry(0x080000a2, 0x01, "9lives.o", "9lives.o"),
    fill(0x080000a3, 0x1),
    fill(0x20000014, 0xc),
};

TEST(ComputeReport, AfileHasAFillRowAndWritesTotalAndLimitIntoTheModuleColumn) {
  // Descending by module: lower-case initials, then capitals, then digits, then "*fill*". Objects
  // of one base name in different folders are one group.
  EXPECT_EQ(report_csv(small_link, two_regions, afile),
            ",module,FLASH,RAM\n"
            "1,uart.o,48,0\n"
            "2,libdrv.a,96,16\n"
            "3,common.o,16,4\n"
            "4,Main.o,2,0\n"
            "5,9lives.o,1,0\n"
            "6,*fill*,1,12\n"
            ",total,164,32\n"
            ",limit,4096,256\n");
  EXPECT_EQ(report_csv(small_link, two_regions, afile, "RAM"),
            ",module,FLASH,RAM\n"
            "1,libdrv.a,96,16\n"
            "2,*fill*,1,12\n"
            "3,common.o,16,4\n"
            "4,9lives.o,1,0\n"
            "5,Main.o,2,0\n"
            "6,uart.o,48,0\n"
            ",total,164,32\n"
            ",limit,4096,256\n");
}

TEST(ComputeReport, OfileLeavesFillOutAndUsesTotalAndLimitAsLabels) {
  // A member and an object that share a file name stay two rows; an archive's members stay
  // together under "module" (ties keep ascending names); the totals hold no fill.
  EXPECT_EQ(report_csv(small_link, two_regions, ofile),
            ",module,name,FLASH,RAM\n"
            "1,uart.o,uart.o,48,0\n"
            "2,libdrv.a,spi.o,32,0\n"
            "3,libdrv.a,uart.o,64,16\n"
            "4,common.o,common.o,16,4\n"
            "5,Main.o,Main.o,2,0\n"
            "6,9lives.o,9lives.o,1,0\n"
            "total,,,163,20\n"
            "limit,,,4096,256\n");
  EXPECT_EQ(report_csv(small_link, two_regions, ofile, "FLASH"),
            ",module,name,FLASH,RAM\n"
            "1,libdrv.a,uart.o,64,16\n"
            "2,uart.o,uart.o,48,0\n"
            "3,libdrv.a,spi.o,32,0\n"
            "4,common.o,common.o,16,4\n"
            "5,Main.o,Main.o,2,0\n"
            "6,9lives.o,9lives.o,1,0\n"
            "total,,,163,20\n"
            "limit,,,4096,256\n");
}

TEST(ComputeReport, KeepsCellsTypedAndLabelsAsTheKindWants) {
  auto a = compute_report(small_link, two_regions, afile, "module");
  auto o = compute_report(small_link, two_regions, ofile, "module");
  ASSERT_TRUE(a.ok() && o.ok());
  const std::size_t n = a->row_labels.size();
  EXPECT_EQ(a->row_labels[0], ReportCell(std::uint64_t{1}));
  EXPECT_EQ(a->row_labels[n - 2], ReportCell(std::string()));
  EXPECT_EQ(a->cells[n - 1], (std::vector<ReportCell>{std::string("limit"), std::uint64_t{4096},
                                                      std::uint64_t{256}}));
  const std::size_t m = o->row_labels.size();
  EXPECT_EQ(o->row_labels[m - 2], ReportCell(std::string("total")));
  EXPECT_EQ(o->cells[m - 2], (std::vector<ReportCell>{std::string(), std::string(),
                                                      std::uint64_t{163}, std::uint64_t{20}}));
}

TEST(ComputeReport, EdgesOfTheInput) {
  // No entries: only the total and limit rows.
  EXPECT_EQ(report_csv({}, two_regions, ofile),
            ",module,name,FLASH,RAM\ntotal,,,0,0\nlimit,,,4096,256\n");
  // No region columns (only the default region): the modules are still listed.
  EXPECT_EQ(report_csv(small_link, {}, afile, "module"),
            ",module\n1,uart.o\n2,libdrv.a\n3,common.o\n4,Main.o\n5,9lives.o\n6,*fill*\n,total\n,"
            "limit\n");
  // An unknown key names what the map offers.
  auto unknown = compute_report(small_link, two_regions, afile, "CCMRAM");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.reason(), "no sort key CCMRAM: this map offers module, FLASH, RAM");
}

TEST(ComputeReport, ASumBeyondSixtyFourBitsFailsInsteadOfWrapping) {
  const std::vector<MemoryRegion> columns = {region("ALL", 0, max64 - 1)};
  auto table = compute_report({entry(0, max64, "a.o", "a.o"), entry(1, 2, "b.o", "b.o")}, columns,
                              afile, "module");
  ASSERT_FALSE(table.ok());
  EXPECT_NE(table.reason().find("ALL"), std::string::npos) << table.reason();
}

}  // namespace
}  // namespace mapfile

namespace mapfile {
namespace {

TEST(ReportTable, SumsPastSixtyFourBitsFailNamingTheFirstSuchColumn) {
  const std::uint64_t half = std::uint64_t(1) << 63;
  const std::vector<MemoryRegion> columns = {{"LOW", 0x0, 0xff, 0xff},
                                             {"ALL", 0x0, ~std::uint64_t(0), ~std::uint64_t(0)},
                                             {"HIGH", 0x1000, 0x1000 + uint128(half), half}};
  auto entry = [](std::uint64_t address, std::uint64_t size) {
    return SectionEntry{address, size, "m.o", "m.o"};
  };
  // Each sum fits: a report with totals as they are.
  auto fits = compute_report({entry(0x10, half), entry(0x1000, half - 1)}, columns,
                             ReportKind::ofile, "module");
  ASSERT_TRUE(fits.ok()) << fits.reason();
  EXPECT_EQ(fits->cells[1][3], ReportCell(~std::uint64_t(0)));  // the total of ALL
  // ALL and HIGH both pass 64 bits; ALL comes first in configuration order.
  for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
    auto too_large = compute_report({entry(0x1000, half), entry(0x2000, half)}, columns, kind,
                                    "HIGH");
    ASSERT_FALSE(too_large.ok());
    EXPECT_EQ(too_large.reason(), "the sizes counted in region ALL add up to more than 64 bits");
  }
}

// Whatever the order of entries and regions, and however the regions overlap, an entry counts in
// exactly the columns whose region holds its address: the same table as counting entry by entry.
TEST(ReportTable, CountsEachEntryInEveryRegionThatHoldsIt) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<MemoryRegion> columns;
    const int n_columns = 1 + static_cast<int>(random() % 6);
    for (int c = 0; c < n_columns; ++c) {
      const std::uint64_t start = random() % 64, limit = random() % 32;
      columns.push_back({"R" + std::to_string(c), start, start + uint128(limit), limit});
    }
    std::vector<SectionEntry> entries;
    const int n_entries = static_cast<int>(random() % 12);
    for (int e = 0; e < n_entries; ++e) {
      const std::string module = "m" + std::to_string(random() % 3) + ".o";
      entries.push_back({random() % 100, 1 + random() % 9, module, module});
    }
    auto table = compute_report(entries, columns, ReportKind::afile, "module");
    ASSERT_TRUE(table.ok());
    for (std::size_t r = 0; r + 2 < table->cells.size(); ++r) {
      const auto& row = table->cells[r];
      for (int c = 0; c < n_columns; ++c) {
        std::uint64_t expected = 0;
        for (const SectionEntry& e : entries)
          if (e.module == std::get<std::string>(row[0]) && columns[c].start <= e.address &&
              e.address <= columns[c].end)
            expected += e.size;
        EXPECT_EQ(row[1 + c], ReportCell(expected)) << "round " << round << " column " << c;
      }
    }
  }
}

}  // namespace
}  // namespace mapfile
