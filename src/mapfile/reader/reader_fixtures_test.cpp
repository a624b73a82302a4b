// The reader over every real map file of the fixtures: sections found, records cross-checked with a
// line-by-line reading, and the same records for the English, Chinese and CR LF forms of one link.

#include <gtest/gtest.h>

#include <regex>

#include "mapfile/reader/hex.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

// Reads real map files and holds the records against a slower std::regex reading of the same
// lines, against fixed values, and across three forms of one link. Each test goes through read(),
// which makes the cuts first and then runs the finders on what was cut. The cut sections and the
// table lines are views into `text`, so `text` has to be filled first and stay in place, while the
// symbol, section and region records own their strings.
struct Reading {
  std::string text;
  std::optional<std::string_view> archive, memory_map, configuration;
  std::vector<std::string_view> table;
  std::vector<SymbolSize> text_symbols, first_symbols;
  std::vector<SectionEntry> sections, fills;
  std::vector<MemoryRegion> regions;
};

// A fatal assertion cannot be used in a function that returns a value, so a failed result is
// reported with its reason, the caller gets an empty T and the test goes on.
template <class T>
T must(Result<T> r) {
  EXPECT_TRUE(r.ok()) << r.reason();
  return r.ok() ? std::move(r).value() : T();
}

// The Reading lives on the heap so that handing it over moves a pointer and not `text`: moving a
// short string can copy its characters to a new place and leave the views dangling.
std::unique_ptr<Reading> read(std::string_view name) {
  auto r = std::make_unique<Reading>();
  r->text = must(read_map_text(testing::fixture(name)));
  r->archive = must(cut_section(r->text, MarkerSection::archive_members));
  r->memory_map = must(cut_section(r->text, MarkerSection::memory_map));
  r->configuration = must(cut_section(r->text, MarkerSection::memory_configuration));
  r->table = must(cross_ref_table_lines(r->text));
  if (r->archive) {
    r->text_symbols = must(find_text_symbol_sizes(*r->archive));
    r->first_symbols = must(find_first_symbol_sizes(*r->archive));
  }
  if (r->memory_map) {
    r->sections = must(find_section_entries(*r->memory_map));
    r->fills = must(find_fill_entries(*r->memory_map));
  }
  // A missing configuration needs no guard: find_regions() takes the optional itself and gives an
  // empty list for it.
  r->regions = must(find_regions(r->configuration));
  return r;
}

// The entry patterns never leave their line, so each line holds at most one match: the earliest.
std::vector<SectionEntry> entries_line_by_line(std::string_view memory_map, const std::regex& re,
                                               int address, int size, int module) {
  std::vector<SectionEntry> entries;
  for (std::string_view line : split_lines(memory_map)) {
    std::cmatch m;
    // Both patterns end in \n, so they can match only because split_lines() leaves the LF on each
    // line.
    if (!std::regex_search(line.begin(), line.end(), m, re)) continue;
    entries.push_back({*parse_hex_u64(m[address].str()), *parse_hex_u64(m[size].str()),
                       m[module].str(), std::nullopt});
  }
  return entries;
}

struct Fixture {
  const char* file;
  bool has_archive_part;
  bool has_table;
  std::vector<std::string> region_names;
};

class ReaderOnFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(ReaderOnFixture, FindsSectionsAndRecordsLikeALineByLineReading) {
  const Fixture& f = GetParam();
  auto r = read(f.file);
  EXPECT_EQ(r->archive.has_value(), f.has_archive_part);
  ASSERT_TRUE(r->memory_map.has_value());
  EXPECT_EQ(!r->table.empty(), f.has_table);

  std::vector<std::string> names;
  for (const auto& region : r->regions) {
    names.push_back(region.name);
    // The sum is made in 128 bits, so a region starting at 1 with limit 0xffffffffffffffff would
    // end at 2^64 and not wrap to 0.
    EXPECT_EQ(region.end, uint128(region.start) + region.limit);
  }
  EXPECT_EQ(names, f.region_names);

  // std::regex has ASCII classes only; these fixtures' memory maps are ASCII.
  static const std::regex section_line(R"((0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n)");
  // Only blanks may stand between the size and the LF, so a fill line that names its fill bytes is
  // left to the section pattern, which takes the bytes as the module.
  static const std::regex fill_line(R"((\*fill\*)[ \t]+(0x\w+)[ \t]+(0x\w+)[ \t]+\n)");
  EXPECT_EQ(r->sections, entries_line_by_line(*r->memory_map, section_line, 1, 2, 3));
  // The name comes first in a fill line, so address and size are groups 2 and 3, and the module is
  // group 1, the text "*fill*".
  EXPECT_EQ(r->fills, entries_line_by_line(*r->memory_map, fill_line, 2, 3, 1));
  EXPECT_FALSE(r->sections.empty());

  // Every module text is one word, and every symbol record names one.
  for (const auto& e : r->sections) EXPECT_EQ(e.module.find_first_of(" \t\n"), std::string::npos);
  for (const auto& s : r->text_symbols) EXPECT_FALSE(s.func.empty());
  for (const auto& s : r->first_symbols) EXPECT_FALSE(s.module.empty());
  if (f.has_archive_part) {
    EXPECT_FALSE(r->first_symbols.empty());
  }

  // The table starts right after the first line that holds a header.
  if (f.has_table) {
    static const std::regex header(R"(Symbol[ \t]+File|符号[ \t]+文件)");
    auto lines = split_lines(r->text);
    auto first = std::find_if(lines.begin(), lines.end(), [](std::string_view line) {
      return std::regex_search(line.begin(), line.end(), header);
    });
    ASSERT_NE(first, lines.end());
    // Comparing pointers checks the place in `text`, which equal line contents alone would not
    // prove.
    EXPECT_EQ(r->table.front().data(), (first + 1)->data());
    // Every line after the header belongs to the table: a header at index 10 of 15 lines leaves 15
    // - 10 - 1 = 4.
    EXPECT_EQ(r->table.size(), static_cast<std::size_t>(lines.end() - first - 1));
  }
}

const std::vector<std::string> arm_regions{"FLASH", "RAM", "CCMRAM", "*default*"};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderOnFixture,
    ::testing::Values(
        Fixture{"arm_en.map", true, true, arm_regions},
        Fixture{"arm_zh.map", true, true, arm_regions},
        Fixture{"arm_crlf.map", true, true, arm_regions},
        Fixture{"host_en.map", true, true, {"*default*"}},
        Fixture{"twolibs_same_name.map", true, true, arm_regions},
        Fixture{"real/01_x86-i386-kernel-tiny.map", true, false, {"*default*"}},
        Fixture{"real/03_x86-64-host-marble-sim.map", true, false, {"*default*"}},
        Fixture{"real/15_xtensa-esp32-idf-cmake-cref.map", true, true,
                {"iram0_0_seg", "iram0_2_seg", "dram0_0_seg", "drom0_0_seg", "rtc_iram_seg",
                 "rtc_data_seg", "rtc_slow_seg", "extern_ram_seg", "*default*"}},
        Fixture{"real/19_arm-stm32h7-touchgfx-cpp-cref.map", true, true,
                {"ROM", "RAM", "RxDecripSection", "TxDecripSection", "RxArraySection",
                 "*default*"}},
        Fixture{"real/21_xtensa-esp32-idf-msys-windows.map", true, false,
                {"iram0_0_seg", "iram0_2_seg", "dram0_0_seg", "drom0_0_seg", "rtc_iram_seg",
                 "rtc_slow_seg", "*default*"}}),
    [](const auto& info) {
      std::string name = info.param.file;
      // Test names may hold only letters, digits and underscores, so
      // "real/01_x86-i386-kernel-tiny.map" becomes "real_01_x86_i386_kernel_tiny_map".
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(ReaderOnFixtures, ChineseAndCrLfFormsGiveTheRecordsOfTheEnglishLink) {
  auto en = read("arm_en.map"), zh = read("arm_zh.map"), crlf = read("arm_crlf.map");
  for (const Reading* other : {zh.get(), crlf.get()}) {
    EXPECT_EQ(other->text_symbols, en->text_symbols);
    EXPECT_EQ(other->first_symbols, en->first_symbols);
    EXPECT_EQ(other->sections, en->sections);
    EXPECT_EQ(other->fills, en->fills);
    EXPECT_EQ(other->regions, en->regions);
    // The views of each reading point into its own text, so the lines are compared by content,
    // line end included: a CR left over from the CR LF form would show here.
    EXPECT_EQ(std::vector<std::string>(other->table.begin(), other->table.end()),
              std::vector<std::string>(en->table.begin(), en->table.end()));
  }
}

TEST(ReaderOnFixtures, KnownLinesOfTheArmLink) {
  auto en = read("arm_en.map");
  // The fields are name, start, end and limit: 0x08000000 + 0x40000 = 0x08040000.
  EXPECT_EQ(en->regions.front(), (MemoryRegion{"FLASH", 0x08000000, 0x08040000, 0x40000}));
  EXPECT_EQ(en->regions.back(), (MemoryRegion{"*default*", 0, 0xffffffff, 0xffffffff}));
  // ".text.startup.main" is too long for its column: its numbers stand on the next line.
  auto main = std::find_if(en->text_symbols.begin(), en->text_symbols.end(),
                           [](const SymbolSize& s) { return s.func == "startup.main"; });
  ASSERT_NE(main, en->text_symbols.end());
  // The name is what follows ".text.", the address stays as written, and the size is parsed, 0x9c
  // being 156.
  EXPECT_EQ(*main, (SymbolSize{"startup.main", "0x0800082c", 0x9c, "build/main.o"}));
  // The fill with fill bytes is read as an input section whose module is "ff".
  auto ff = std::find_if(en->sections.begin(), en->sections.end(),
                         [](const SectionEntry& e) { return e.module == "ff"; });
  ASSERT_NE(ff, en->sections.end());
  EXPECT_EQ(ff->address, 0x08000d0eu);
  EXPECT_EQ(en->table.front(), "Default_Handler                                   build/startup.o\n");
}

}  // namespace
}  // namespace mapfile
