#include "mapfile/records.h"

#include <gtest/gtest.h>

#include <limits>

namespace mapfile {
namespace {

template <class T>
std::vector<T> ok(Result<std::vector<T>> r) {
  EXPECT_TRUE(r.ok()) << r.reason();
  return r.ok() ? std::move(r).value() : std::vector<T>();
}

using Symbols = std::vector<SymbolSize>;
using Entries = std::vector<SectionEntry>;

TEST(TextSymbolSizes, ReadsOneLineAndWrappedLayoutsAlike) {
  std::string text =
      " .text.uart_write\n"
      "                0x08000a10       0x3c lib/libdrv.a(uart.o)\n"
      " .text.crc16    0x08000a4c       0x28 lib/libutil.a(crc.o)\n"
      "                0x08000a4c                crc16\n"
      " .text.startup.main\n"
      "                0x0800082c       0x9c build/main.o\n"
      " .text          0x08000080       0x88 build/plain.o\n"
      " .text.nonumbers build/x.o\n";
  EXPECT_EQ(ok(find_text_symbol_sizes(text)),
            (Symbols{{"uart_write", "0x08000a10", 0x3c, "lib/libdrv.a(uart.o)"},
                     {"crc16", "0x08000a4c", 0x28, "lib/libutil.a(crc.o)"},
                     {"startup.main", "0x0800082c", 0x9c, "build/main.o"}}));
}

TEST(TextSymbolSizes, GreedyNameTakesTheLastNumbersOfItsLine) {
  // The name runs up to the last blank before the numbers; a name that holds blanks stays whole
  // and is trimmed at both ends.
  EXPECT_EQ(ok(find_text_symbol_sizes(".text.a b   0x1 0x2 m.o\n")),
            (Symbols{{"a b", "0x1", 2, "m.o"}}));
  // A size that is no hexadecimal number fails the whole search.
  auto bad = find_text_symbol_sizes(".text.f 0x10 0xZZ m.o\n");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.reason().find("0xZZ"), std::string::npos);
  // The address is kept as written, never read as a number.
  EXPECT_EQ(ok(find_text_symbol_sizes(".text.f 0xQQ 0x4 m.o\n")),
            (Symbols{{"f", "0xQQ", 4, "m.o"}}));
}

TEST(FirstSymbolSizes, TakesTheFirstSymbolUnderEachSectionLine) {
  std::string text =
      " .text          0x080003f4        0x4 libgcc.a(_dvmd_tls.o)\n"
      "                0x080003f4                __aeabi_ldiv0\n"
      "                0x080003f4                __aeabi_idiv0\n"
      " .bss.g_tick    0x20000480        0x4 build/main.o\n"
      "                0x20000480                g_tick\n"
      " .rodata        0x08000c00        0x2 build/nosym.o\n"
      " .data          0x20000000        0x8 build/next.o\n"
      "                0x20000000                first\n";
  EXPECT_EQ(ok(find_first_symbol_sizes(text)),
            (Symbols{{"__aeabi_ldiv0", "0x080003f4", 4, "libgcc.a(_dvmd_tls.o)"},
                     {"g_tick", "0x20000480", 4, "build/main.o"},
                     {"first", "0x20000000", 8, "build/next.o"}}));
}

TEST(SectionAndFillEntries, TellFillLinesFromInputSections) {
  struct Case {
    const char* line;
    Entries sections;
    Entries fills;
  } cases[] = {
      {" .text 0x08000080 0x88 build/a.o\n", {{0x08000080, 0x88, "build/a.o", {}}}, {}},
      {" *fill*         0x08000654       0x2c \n", {}, {{0x08000654, 0x2c, "*fill*", {}}}},
      {" *fill*\t0x10\t0x2\t\t\n", {}, {{0x10, 2, "*fill*", {}}}},
      // Fill bytes after the size: no fill entry; the single word is taken as a module.
      {" *fill*         0x08000d0e        0x2 ff\n", {{0x08000d0e, 2, "ff", {}}}, {}},
      // A fill line that ends right after its size matches neither pattern.
      {" *fill*         0x08000d0e        0x2\n", {}, {}},
      // Two words after the size: neither.
      {"                0x2000043c        0x0 load address 0x08001160\n", {}, {}},
      // The address of a symbol line alone is not an entry.
      {"                0x20000480                g_tick\n", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ok(find_section_entries(c.line)), c.sections) << c.line;
    EXPECT_EQ(ok(find_fill_entries(c.line)), c.fills) << c.line;
  }
}

TEST(Regions, ReadsEveryRegionLineWithAnEndThatNeverWraps) {
  std::string configuration =
      "FLASH            0x08000000         0x00040000         xr\n"
      "RAM              0x20000000         0x00010000         xrw\n"
      "HIGH             0xffffffffffff0000 0x0000000000010000\n"
      "*default*        0x0000000000000000 0xffffffffffffffff\n";
  auto regions = ok(find_regions(configuration));
  ASSERT_EQ(regions.size(), 4u);
  EXPECT_EQ(regions[0], (MemoryRegion{"FLASH", 0x08000000, 0x08040000, 0x40000}));
  EXPECT_EQ(regions[1].name, "RAM");
  EXPECT_EQ(regions[2].end, uint128(1) << 64);
  EXPECT_EQ(regions[3].name, "*default*");
  EXPECT_EQ(regions[3].limit, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(regions[3].end, uint128(std::numeric_limits<std::uint64_t>::max()));

  EXPECT_TRUE(ok(find_regions(std::nullopt)).empty());
  EXPECT_TRUE(ok(find_regions("")).empty());
  EXPECT_FALSE(find_regions("RAM 0x20000000 0x1000Q\n").ok());
}

}  // namespace
}  // namespace mapfile
