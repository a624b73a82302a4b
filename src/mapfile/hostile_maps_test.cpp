// Maps far outside what a linker writes, built in memory: a megabyte-long name, a hundred thousand
// memory regions, megabytes of blanks where the patterns look for numbers. The reader and the
// report take them whole and give exact results; bench/hostile_inputs_bench.cpp measures them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "mapfile/reader/records.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_table.h"
#include "mapfile/report/report_text.h"
#include "mapfile/reader/sections.h"

namespace mapfile {
namespace {

constexpr std::size_t megabyte = 1 << 20;

TEST(HostileMaps, AMegabyteOfBlanksAfterAFunctionSectionIsPassedOver) {
  // With no numbers after the blanks, the function-section pattern has nothing to find on that
  // line; the line after it is read as usual.
  const std::string blanks(megabyte, ' ');
  auto found = find_text_symbol_sizes(".text.f" + blanks + "\n" + blanks + "\n .text.g 0x10 0x4 m.o\n" +
                                      ".text.h" + blanks + "0x20 0x8 n.o\n");
  ASSERT_TRUE(found.ok()) << found.reason();
  EXPECT_EQ(*found, (std::vector<SymbolSize>{{"g", "0x10", 4, "m.o"}, {"h", "0x20", 8, "n.o"}}));
}

TEST(HostileMaps, AMegabyteNameIsKeptWhole) {
  const std::string name(megabyte, 'n');
  auto symbols = find_text_symbol_sizes(" .text." + name + "\n   0x08000000 0x10 lib/lib" + name +
                                        ".a(" + name + ".o)\n");
  ASSERT_TRUE(symbols.ok()) << symbols.reason();
  ASSERT_EQ(symbols->size(), 1u);
  EXPECT_EQ((*symbols)[0].func, name);

  const std::string map = "Attributes\nFLASH 0x08000000 0x1000 xr\n\nLinker script and memory map\n"
                          " .text 0x08000000 0x10 lib/lib" +
                          name + ".a(" + name + ".o)\nOUTPUT(x)\n";
  auto memory_map = cut_section(map, MarkerSection::memory_map);
  auto regions = find_regions(*cut_section(map, MarkerSection::memory_configuration));
  auto entries = report_entries(**memory_map);
  ASSERT_TRUE(entries.ok() && regions.ok());
  auto table = compute_report(*entries, region_columns(*regions), ReportKind::ofile, "module");
  ASSERT_TRUE(table.ok()) << table.reason();
  EXPECT_EQ(render_csv(*table), ",module,name,FLASH\n1,lib" + name + ".a," + name +
                                    ".o,16\ntotal,,,16\nlimit,,,4096\n");
  // The text rendering shortens nothing: the name's column is as wide as the name.
  const std::string text = render_text(*table);
  // Label, module ("lib<name>.a"), member ("<name>.o") and FLASH, two blanks apart.
  EXPECT_EQ(text.find('\n'), 5 + 2 + (name.size() + 5) + 2 + (name.size() + 2) + 2 + 5);
}

TEST(HostileMaps, AHundredThousandRegionsBecomeAsManyColumns) {
  // Regions of 4 KB side by side; an entry at each region's start counts in that region and, as
  // the bounds are inclusive, in the region before it, whose end it is.
  constexpr std::size_t n = 100'000;
  std::string configuration;
  std::string memory_map = "\n";
  char line[128];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "R%zu 0x%zx 0x1000 rw\n", i, 0x10000000 + i * 0x1000);
    configuration += line;
    if (i % 1000 == 0) {
      std::snprintf(line, sizeof line, " .data 0x%zx 0x10 build/m%zu.o\n", 0x10000000 + i * 0x1000,
                    i / 10000);
      memory_map += line;
    }
  }
  auto regions = find_regions(configuration);
  ASSERT_TRUE(regions.ok());
  ASSERT_EQ(regions->size(), n);
  const auto columns = region_columns(*regions);
  EXPECT_EQ(sort_keys(columns).size(), n + 1);

  auto entries = report_entries(memory_map);
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), n / 1000);
  auto table = compute_report(*entries, columns, ReportKind::afile, "R5000");
  ASSERT_TRUE(table.ok()) << table.reason();
  ASSERT_EQ(table->column_names.size(), n + 1);
  ASSERT_EQ(table->cells.size(), 10u + 2);  // m0.o .. m9.o, total, limit
  const auto& total = table->cells[10];
  std::uint64_t sum = 0;
  for (std::size_t c = 1; c <= n; ++c) sum += std::get<std::uint64_t>(total[c]);
  EXPECT_EQ(sum, 2 * (n / 1000 - 1) * 0x10 + 0x10);  // the first entry has no region before it
  // Sorted by R5000: m0.o holds the entry at R5000's start, every other row holds nothing there.
  EXPECT_EQ(std::get<std::string>(table->cells[0][0]), "m0.o");
  EXPECT_EQ(std::get<std::uint64_t>(table->cells[0][5001]), 0x10u);
  const std::string csv = render_csv(*table);
  const std::string heading = csv.substr(0, csv.find('\n'));
  EXPECT_EQ(std::count(heading.begin(), heading.end(), ','), static_cast<long>(n + 1));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 13);
}

}  // namespace
}  // namespace mapfile
