#include "mapfile/reader/records.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "mapfile/reader/hex.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/reader/pattern.h"
#include "mapfile/reader/record_patterns.h"
#include "mapfile/reader/whitespace.h"
#include "mapfile/test_files.h"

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

namespace mapfile {
namespace {

// find_text_symbol_sizes() uses a form of the function-section expression that cannot go
// quadratic on long blank runs; it must find what the plain greedy expression finds, on odd texts,
// on random texts made of the pieces that matter to it, and on every real map.
TEST(TextSymbolSizes, AgreesWithTheGreedyExpression) {
  const Pattern greedy(R"(\.text\.(.*)\s+(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n)");
  // Both fail when a size is no hexadecimal number.
  auto by_greedy = [&](std::string_view text) -> std::optional<Symbols> {
    Symbols symbols;
    bool sizes_read = true;
    EXPECT_TRUE(greedy
                    .for_each_match(text,
                                    [&](const Match& m) {
                                      auto size = parse_hex_u64(m.group(3));
                                      sizes_read = sizes_read && size.ok();
                                      symbols.push_back({std::string(trim_space(m.group(1))),
                                                         std::string(m.group(2)),
                                                         size.ok() ? *size : 0,
                                                         std::string(m.group(4))});
                                    })
                    .ok());
    if (!sizes_read) return std::nullopt;
    return symbols;
  };
  auto by_reader = [](std::string_view text) -> std::optional<Symbols> {
    auto found = find_text_symbol_sizes(text);
    if (!found) return std::nullopt;
    return std::move(found).value();
  };

  std::vector<std::string> texts = {
      "", ".text.", ".text.f 0x1 0x2 m.o\n", ".text.f  \t 0x1 0x2 m.o\n",
      ".text.f 0x1 0x2 m.o",  // no LF at the end
      ".text.a 0x1 0x2 b 0x3 0x4 m.o\n", ".text.a 0x1 0x2 m.o 0x3 0x4 n.o\n",
      ".text.f\n\n  \n\t0x1 0x2 m.o\n", ".text.f   \n   0x1 0x2 m.o\n", ".text.f 0x1\n 0x2 m.o\n",
      ".text.\n0x1 0x2 m.o\n", ".text. 0x1 0x2 m.o\n", ".text.0x1 0x2 m.o\n",
      ".text.a 0x1 0x2 m.o\n.text.b\n 0x3 0x4 n.o\n", ".text.f\u3000\u30000x1 0x2 m.o\n",
      ".text.f\u3000 0x1\u3000 0x2 m.o\n", ".text.f \v\f0x1 0x2 m.o\n", ".text.f 0x 0x2 m.o\n",
      ".text.f 0x1 0x2 0x3 m.o\n", ".text..text.f 0x1 0x2 m.o\n", ".text.a .text.b 0x1 0x2 m\n",
      ".text.f   0x1 0x2 m.o  \n", ".text.f   0x1 0x2  \n", ".text.f 0x1 0x2 m.o\r\n",
      ".text.f\r 0x1 0x2 m.o\n", std::string(".text.") + std::string(300, ' ') + "\n",
      std::string(".text.") + std::string(300, ' ') + "0x1 0x2 m.o\n",
  };
  for (const char* name : {"arm_en.map", "arm_zh.map", "arm_crlf.map", "host_en.map",
                           "twolibs_same_name.map", "real/01_x86-i386-kernel-tiny.map",
                           "real/03_x86-64-host-marble-sim.map",
                           "real/15_xtensa-esp32-idf-cmake-cref.map",
                           "real/19_arm-stm32h7-touchgfx-cpp-cref.map",
                           "real/21_xtensa-esp32-idf-msys-windows.map"})
    texts.push_back(*read_map_text(testing::fixture(name)));

  // Random texts from the pieces that decide where "(.*)" ends; a fixed seed keeps them the same
  // from run to run.
  const char* const pieces[] = {".text.", ".text.f", " ", "  ", "\t", "\n", "\u3000", "\v",
                                "0x1",    "0x20",    "0x", "0xg", "m.o", "a(b.o)", "x"};
  std::mt19937 random(7);
  for (int t = 0; t < 3000; ++t) {
    std::string text;
    const int n = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    texts.push_back(std::move(text));
  }

  for (const std::string& text : texts)
    EXPECT_EQ(by_reader(text), by_greedy(text)) << "in: " << text.substr(0, 200);
}

}  // namespace
}  // namespace mapfile

namespace mapfile {
namespace {

// A toolchain installed under "Program Files": its module texts hold blanks and are taken whole,
// while output-section lines with a load address and ld's stubs stay no entries.
TEST(SectionEntries, TakeModuleTextsThatHoldBlanks) {
  const std::string map =
      " .text          0x00000100       0x28 c:/program files (x86)/avr/lib/avr6/libgcc.a(_udivmodsi4.o)\n"
      " .text\t0x00000128\t0x10\tC:\\Program Files\\GNU Arm\\lib\\libc_nano.a(lib_a-memset.o)  \n"
      ".data           0x00800100       0x12 load address 0x00000400\n"
      ".data           0x00800100       0x12 加载地址 0x00000400\n"
      " .stub          0x00000200        0x8 linker stubs\n"
      " .text          0x00000300        0x4 build/main.o\n"
      " .text          0x00000304        0x4 build/trailing.o \n"
      " .odd           0x1 0x2 a/b c 0x3 0x4 later/one_word.o\n";
  EXPECT_EQ(ok(find_section_entries(map)),
            (Entries{{0x100, 0x28, "c:/program files (x86)/avr/lib/avr6/libgcc.a(_udivmodsi4.o)", {}},
                     {0x128, 0x10, "C:\\Program Files\\GNU Arm\\lib\\libc_nano.a(lib_a-memset.o)", {}},
                     {0x300, 4, "build/main.o", {}},
                     // the one-word form further on in a line wins over the rest of the line
                     {0x3, 4, "later/one_word.o", {}}}));
}

TEST(SymbolSizes, TakeModuleTextsThatHoldBlanks) {
  const std::string part =
      " .text.__udivmodsi4\n"
      "                0x00000100       0x28 c:/program files (x86)/avr/lib/libgcc.a(_udivmodsi4.o)\n"
      "                0x00000100                __udivmodsi4\n"
      " .text.memset   0x00000128       0x10 C:\\Program Files\\arm\\libc.a(lib_a-memset.o)\n"
      "                0x00000128                memset\n"
      " .text.main     0x00000200        0x8 build/main.o\n"
      "                0x00000200                main\n";
  EXPECT_EQ(ok(find_text_symbol_sizes(part)),
            (Symbols{{"__udivmodsi4", "0x00000100", 0x28,
                      "c:/program files (x86)/avr/lib/libgcc.a(_udivmodsi4.o)"},
                     {"memset", "0x00000128", 0x10, "C:\\Program Files\\arm\\libc.a(lib_a-memset.o)"},
                     {"main", "0x00000200", 8, "build/main.o"}}));
  EXPECT_EQ(ok(find_first_symbol_sizes(part)),
            (Symbols{{"__udivmodsi4", "0x00000100", 0x28,
                      "c:/program files (x86)/avr/lib/libgcc.a(_udivmodsi4.o)"},
                     {"memset", "0x00000128", 0x10, "C:\\Program Files\\arm\\libc.a(lib_a-memset.o)"},
                     {"main", "0x00000200", 8, "build/main.o"}}));
}

}  // namespace
}  // namespace mapfile

namespace mapfile {
namespace {

// A memory map of more than a megabyte is scanned in two halves on two threads: the entries are
// those of its lines one by one, whichever half holds them, and a bad number in the second half
// still fails the whole.
TEST(SectionEntries, ALargeMemoryMapGivesTheEntriesOfItsLines) {
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; text.size() < (3u << 20); ++i) {
    char line[160];
    switch (i % 4) {
      case 0: std::snprintf(line, sizeof line, " .text.f%d 0x%08x 0x%x build/m%d.o\n", i, 0x08000000 + i, i % 97, i); break;
      case 1: std::snprintf(line, sizeof line, " .data 0x%08x 0x4 c:/program files (x86)/lib/libc.a(m%d.o)\n", 0x20000000 + i, i); break;
      case 2: std::snprintf(line, sizeof line, "                0x%08x                sym_%d\n", 0x08000000 + i, i); break;
      default: std::snprintf(line, sizeof line, ".bss 0x%08x 0x10 load address 0x%08x\n", 0x20000000 + i, i); break;
    }
    lines.push_back(line);
    text += line;
  }
  Entries expected;
  for (const std::string& line : lines) {
    Entries one = ok(find_section_entries(line));
    expected.insert(expected.end(), one.begin(), one.end());
  }
  EXPECT_EQ(expected.size(), (lines.size() + 3) / 4 + (lines.size() + 2) / 4);  // cases 0 and 1
  EXPECT_EQ(ok(find_section_entries(text)), expected);

  const std::string bad = text + " .text 0x10 0xZZ build/late.o\n";
  auto failed = find_section_entries(bad);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.reason().find("0xZZ"), std::string::npos) << failed.reason();
}

}  // namespace
}  // namespace mapfile

namespace mapfile {
namespace {

// The hand-written matchers stand in for their expressions on ASCII text and hand the rest to the
// general matcher: together they must find what the general matcher alone finds, on odd texts,
// on random texts made of the pieces that matter to the expressions (characters outside ASCII
// among them, spaces and letters), and on every real map.
TEST(RecordPatterns, QuickMatchersFindWhatTheirExpressionsFind) {
  struct Found {
    std::size_t start, end;
    std::vector<std::optional<std::string>> groups;  // none for an unset group
    bool operator==(const Found&) const = default;
  };
  auto all = [](const Pattern& pattern, std::size_t groups, std::string_view text) {
    std::vector<Found> found;
    EXPECT_TRUE(pattern
                    .for_each_match(text,
                                    [&](const Match& m) {
                                      Found f{m.start(), m.end(), {}};
                                      for (std::size_t i = 0; i <= groups; ++i) {
                                        std::string_view g = m.group(i);
                                        f.groups.push_back(g.data() ? std::optional<std::string>(g)
                                                                    : std::nullopt);
                                      }
                                      found.push_back(std::move(f));
                                    })
                    .ok());
    return found;
  };

  std::vector<std::string> texts = {"",
                                    "0x1 0x2 m.o\n",
                                    "0x1 0x2 m.o",
                                    "0x1 0x2 m.o  \n",
                                    "0x1 0x2 a b/c\n",
                                    "0x1 0x2 a b/c",
                                    "0x1 0x2 a \vb\n",
                                    "0x1\t0x2\tm.o\n  0x1 sym\n",
                                    "0x1 0x2 m.o\n0x1 sym\n",
                                    "0x1 0x2 é.o\n",
                                    "0x1 0x2 m.o \u00a0x\n",
                                    "0x1 0x2 m.o \u3000\n",
                                    "0xé 0x2 m.o\n",
                                    "a0x1 0x2 m.o\n",
                                    "0x0x1 0x2 m\n",
                                    ".text.f 0x1 0x2 m.o\n",
                                    ".text.f\n   0x1 0x2 m.o\n   0x1 f\n",
                                    ".text.f\n\n \u3000 0x1 0x2 m.o\n",
                                    ".text.fé 0x1 0x2 m.o\n",
                                    ".text.f 0x1 0x2 mé.o\n",
                                    ".text.f 0x1 0x2 m.o 0x3 0x4 n.o\n",
                                    ".text..text.f 0x1 0x2 m\n",
                                    ".text.f\r0x1 0x2 m\n"};
  for (const char* name :
       {"arm_en.map", "arm_zh.map", "arm_crlf.map", "host_en.map", "twolibs_same_name.map",
        "real/01_x86-i386-kernel-tiny.map", "real/03_x86-64-host-marble-sim.map",
        "real/15_xtensa-esp32-idf-cmake-cref.map", "real/19_arm-stm32h7-touchgfx-cpp-cref.map",
        "real/21_xtensa-esp32-idf-msys-windows.map"})
    texts.push_back(*read_map_text(testing::fixture(name)));
  const char* const pieces[] = {".text.", ".text.f", " ",      "  ",     "\t", "\n",  "\v",
                                "\r",     "\u3000",  "\u00a0", "é",      "0x", "0x1", "0x20",
                                "0xé",    "0xg",     "m.o",    "a(b.o)", "x",  "_"};
  std::mt19937 random(11);
  for (int t = 0; t < 6000; ++t) {
    std::string text;
    const int n = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    texts.push_back(std::move(text));
  }

  for (auto [record, groups] : {std::pair{&section_line_pattern, 4},
                                {&text_symbol_pattern, 4},
                                {&first_symbol_pattern, 5}}) {
    const Pattern general(record->expression);
    const Pattern quick(record->expression, record->quick);
    for (const std::string& text : texts)
      EXPECT_EQ(all(quick, groups, text), all(general, groups, text))
          << record->expression << " in: " << text.substr(0, 200);
  }
}

}  // namespace
}  // namespace mapfile
