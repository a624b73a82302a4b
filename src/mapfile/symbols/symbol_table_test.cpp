/*
 * Checks the symbol list step by step: finding an address's region, ordering and cutting the rows,
 * rendering them, and reading them from map files. One hand-made set of sections goes through
 * largest_symbols with shared region columns, and the names that come back are compared in order.
 * The renderers get rows of their own, so their expectations do not depend on the sorting. The
 * last test follows the whole path from a file on disk to rows.
 */
#include "mapfile/symbols/symbol_table.h"

#include <gtest/gtest.h>

#include "mapfile/test_files.h"
#include "mapfile/test_json.h"

namespace mapfile {
namespace {

// The third value, start plus limit, is summed in 128 bits, so a region at the very top of the
// 64-bit address space would not wrap. RAM below, 0x20000000 with limit 0x100, gets 0x20000100.
MemoryRegion region(std::string name, std::uint64_t start, std::uint64_t limit) {
  return MemoryRegion{std::move(name), start, uint128(start) + limit, limit};
}

TEST(RegionOf, IsTheFirstColumnWhoseBoundsHoldTheAddress) {
  // CCM overlaps the end of FLASH; RAM's end is the first byte after it and still counts, as in
  // the report.
  const std::vector<MemoryRegion> columns = {region("FLASH", 0x08000000, 0x1000),
                                             region("CCM", 0x08000800, 0x1000),
                                             region("RAM", 0x20000000, 0x100)};
  // 0x08000900 lies in both FLASH and CCM and goes to FLASH, which is listed first. 0x08001000 is
  // FLASH's included end, so CCM only gets its turn at 0x08001001.
  const struct {
    std::uint64_t address;
    const char* region;
  } cases[] = {
      {0x08000000, "FLASH"}, {0x08000900, "FLASH"}, {0x08001000, "FLASH"}, {0x08001001, "CCM"},
      {0x20000100, "RAM"},   {0x20000101, ""},      {0x07ffffff, ""},      {0, ""},
  };
  // A failure prints the address in decimal: 0x08001001 shows as 134221825.
  for (const auto& c : cases) EXPECT_EQ(region_of(c.address, columns), c.region) << c.address;
}

// Within each tied pair the later name in the alphabet is listed first, so a sort that merely kept
// map order would fail the test.
std::vector<InputSection> sections() {
  // Sizes: big 0x20, tie_b and tie_a 8 each (tie_a listed later), alias_x and alias_y 4 each at
  // one address, in_ram 0x10, nowhere 2 (address outside every region).
  return {
      {".text.big", 0x08000000, 0x20, "build/main.o", {{"big", "0x08000000", 0x08000000, 0x20}}},
      {".text.t", 0x08000020, 0x10, "lib/libx.a(t.o)",
       {{"tie_b", "0x08000020", 0x08000020, 8}, {"tie_a", "0x08000028", 0x08000028, 8}}},
      {".text.a", 0x08000030, 0x4, "lib/libx.a(a.o)",
       {{"alias_y", "0x08000030", 0x08000030, 4}, {"alias_x", "0x08000030", 0x08000030, 4}}},
      {".bss.r", 0x20000000, 0x10, "build/main.o", {{"in_ram", "0x20000000", 0x20000000, 0x10}}},
      {".debug", 0x00000000, 0x2, "build/main.o", {{"nowhere", "0x00000000", 0, 2}}},
  };
}

// There is no CCM here, which makes "CCM" a filter that matches nothing, and address 0 falls
// outside both regions.
const std::vector<MemoryRegion> columns = {region("FLASH", 0x08000000, 0x10000),
                                           region("RAM", 0x20000000, 0x1000)};

std::vector<std::string> names(const std::vector<SymbolRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.symbol);
  return out;
}

// The top three cut between two symbols of 8 bytes: tie_a stays and tie_b goes, so names must be
// ordered before the cut. A top of 50 exceeds the seven symbols and must simply list them all.
TEST(LargestSymbols, LargestFirstTiesByNameFilteredByRegionCutAtTop) {
  const auto all = sections();
  const struct {
    const char* what;
    std::optional<std::string> region;
    std::size_t top;
    std::vector<std::string> expected;
  } cases[] = {
      {"all", std::nullopt, 0,
       {"big", "in_ram", "tie_a", "tie_b", "alias_x", "alias_y", "nowhere"}},
      {"the top three", std::nullopt, 3, {"big", "in_ram", "tie_a"}},
      {"more than there are", std::nullopt, 50,
       {"big", "in_ram", "tie_a", "tie_b", "alias_x", "alias_y", "nowhere"}},
      {"one region", "FLASH", 0, {"big", "tie_a", "tie_b", "alias_x", "alias_y"}},
      {"one region, top two", "RAM", 2, {"in_ram"}},
      {"no symbol in the region", "CCM", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(largest_symbols(all, columns, c.region, c.top)), c.expected);
  }
  const auto rows = largest_symbols(all, columns, std::nullopt, 0);
  // Whole rows are compared here, since names() drops the module, region, address and size.
  EXPECT_EQ(rows.front(), (SymbolRow{"big", "build/main.o", "FLASH", "0x08000000", 0x20}));
  EXPECT_EQ(rows.back(), (SymbolRow{"nowhere", "build/main.o", "", "0x00000000", 2}));
}

TEST(SymbolRenderers, CsvTextAndJsonHoldTheSameRows) {
  // The second row gathers the awkward values: a comma and quotes in the name, no region, and size
  // 0.
  const std::vector<SymbolRow> rows = {
      {"operator delete(void*)", "c:/program files/lib/libstdc++.a(del_op.o)", "ROM",
       "0x90012ab0", 16},
      {"a,b \"quoted\"", "build/main.o", "", "0x0", 0},
  };
  // The name with the comma is put in quotes and its inner quotes are doubled; spaces and
  // parentheses alone need no quoting.
  EXPECT_EQ(render_symbols_csv(rows),
            "symbol,module,region,address,size\n"
            "operator delete(void*),c:/program files/lib/libstdc++.a(del_op.o),ROM,0x90012ab0,16\n"
            "\"a,b \"\"quoted\"\"\",build/main.o,,0x0,0\n");
  EXPECT_EQ(render_symbols_csv({}), "symbol,module,region,address,size\n");

  const std::string text = render_symbols_text(rows);
  EXPECT_EQ(text.substr(0, text.find('\n')).find("symbol"), 0u);
  // These are the longest symbol and module, so no padding follows them and only the two-space gap
  // remains.
  EXPECT_NE(text.find("operator delete(void*)  c:/program files/lib/libstdc++.a(del_op.o)  ROM"),
            std::string::npos);
  // Sizes stand right-aligned under their heading.
  EXPECT_NE(text.find("size\n"), std::string::npos);
  // A size of two digits under a four-letter heading has at least two spaces before it and the
  // line end right behind it.
  EXPECT_NE(text.find("  16\n"), std::string::npos);

  auto json = testing::parse_json(render_symbols_json(rows));
  ASSERT_TRUE(json);
  const auto& list = (*json)["symbols"].array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["symbol"].str(), "operator delete(void*)");
  EXPECT_EQ(list[0]["module"].str(), "c:/program files/lib/libstdc++.a(del_op.o)");
  EXPECT_EQ(list[0]["region"].str(), "ROM");
  EXPECT_EQ(list[0]["address"].str(), "0x90012ab0");
  // The number is compared as written, so 16.0 or "16" in quotes would fail.
  EXPECT_EQ(list[0]["size"].number().text, "16");
  EXPECT_EQ(list[1]["symbol"].str(), "a,b \"quoted\"");
  EXPECT_EQ(list[1]["region"].str(), "");
}

TEST(ReadMapSymbols, FailsLikeTheReportAndKeepsSymbolsOfMapsWithoutRegions) {
  testing::TempDir dir;
  auto missing = read_map_symbols(dir / "absent.map");
  EXPECT_FALSE(missing.ok());
  auto no_memory_map = read_map_symbols(dir.write("plain.map", "no map at all\n"));
  // Has to stop the test here, because reason() is only meaningful for a failed result.
  ASSERT_FALSE(no_memory_map.ok());
  EXPECT_NE(no_memory_map.reason().find("has no memory map"), std::string::npos);

  // The host link has only GNU ld's default region: its symbols are listed without one.
  auto host = read_map_symbols(testing::fixture("host_en.map"));
  ASSERT_TRUE(host.ok()) << host.reason();
  EXPECT_TRUE(host->columns.empty());
  const auto rows = largest_symbols(host->sections, host->columns, std::nullopt, 0);
  // Without this check an empty list would let the loop below pass without testing a row.
  ASSERT_FALSE(rows.empty());
  for (const SymbolRow& row : rows) EXPECT_EQ(row.region, "");
}

}  // namespace
}  // namespace mapfile
