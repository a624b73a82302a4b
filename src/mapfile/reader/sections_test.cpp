/*
 * Checks the cutting of a map text into its marker sections and its cross-reference lines, first
 * on short hand-written texts and then against regular expressions. The table-driven tests go
 * through two small helpers that turn the returned views into owned strings, so an expected value
 * can be written as a plain literal. The last test skips the helper and compares the views
 * themselves, because there the place in the text matters as well as the characters.
 */
#include "mapfile/reader/sections.h"

#include "mapfile/reader/map_text.h"
#include "mapfile/reader/pattern.h"
#include "mapfile/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace mapfile {
namespace {

// An absent section and a failed call both come back as nullopt, but the failed call also records
// a test failure with its reason, so the two can't be confused in a passing run. The string is a
// copy, so it doesn't depend on the lifetime of `text`.
std::optional<std::string> cut(std::string_view text, MarkerSection section) {
  auto got = cut_section(text, section);
  EXPECT_TRUE(got.ok()) << got.reason();
  if (!got.ok() || !*got) return std::nullopt;
  return std::string(**got);
}

constexpr auto archive = MarkerSection::archive_members;
constexpr auto memory_map = MarkerSection::memory_map;
constexpr auto configuration = MarkerSection::memory_configuration;

// The search for the closing "OUTPUT(" begins one character past the end of the opening marker. In
// "Archive member includedOUTPUT(" the marker ends at offset 23 and the search starts at 24, so
// the "OUTPUT(" at 23 is passed over and no section is found.
TEST(CutSection, TakesTheTextBetweenTheMarkers) {
  struct Case {
    const char* name;
    std::string text;
    MarkerSection section;
    std::optional<std::string> expected;
  } cases[] = {
      {"archive part runs to the first OUTPUT( after it",
       "Archive member included to satisfy\nA\nOUTPUT(a.elf)\nOUTPUT(b)", archive,
       " to satisfy\nA\n"},
      {"no OUTPUT( after the archive marker", "OUTPUT(x)\nArchive member included\nfoo\n", archive,
       std::nullopt},
      {"at least one character between the markers", "Archive member includedOUTPUT(", archive,
       std::nullopt},
      {"no archive members at all", "Memory Configuration\nOUTPUT(x)", archive, std::nullopt},
      {"memory map ends at the first OUTPUT(, the cross-reference table is outside",
       "Linker script and memory map\n.text 0x0 0x4 a.o\nOUTPUT(a.elf)\nCross Reference Table\n"
       "OUTPUT(",
       memory_map, "\n.text 0x0 0x4 a.o\n"},
      {"the configuration runs to the last LF before the memory map marker",
       "Name Origin Length Attributes\nFLASH 0x0 0x10\nLinker script and memory map\nX\n"
       "Linker script and memory map\n",
       configuration, "FLASH 0x0 0x10\nLinker script and memory map\nX"},
      {"the configuration heading needs its LF", "Attributes FLASH\nLinker script and memory map",
       configuration, std::nullopt},
      {"Chinese archive marker", "由于文件 (符号) 而包含了归档成员\nlib.a(m.o)\nOUTPUT(x)", archive,
       " (符号) 而包含了归档成员\nlib.a(m.o)\n"},
      {"Chinese memory map", "链结器命令稿和内存映射\n中\nOUTPUT(x)", memory_map, "\n中\n"},
      {"Chinese configuration", "名称 来源 长度 属性\nRAM 0x0 0x1\n链结器命令稿和内存映射\n",
       configuration, "RAM 0x0 0x1"},
      {"English wins when both occur, even when the Chinese one comes first",
       "由于文件 ZH\nOUTPUT(\nArchive member included EN\nOUTPUT(", archive, " EN\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut(c.text, c.section), c.expected) << c.name;
}

// The language is chosen anew in each call, so an English hit for one section has no effect on the
// next.
TEST(CutSection, ChoosesTheLanguageForEachSectionByItself) {
  // English archive marker, Chinese memory map marker: each section uses the one that occurs.
  std::string text =
      "Archive member included\nlib.a(m.o)\n属性\nRAM 0x0 0x1\n链结器命令稿和内存映射\n"
      "RAM 0x0 0x1 a.o\nOUTPUT(x)\n";
  EXPECT_EQ(cut(text, archive), "\nlib.a(m.o)\n属性\nRAM 0x0 0x1\n链结器命令稿和内存映射\n"
                                "RAM 0x0 0x1 a.o\n");
  // The English memory map marker occurs nowhere here, so the second, Chinese attempt supplies the
  // section.
  EXPECT_EQ(cut(text, memory_map), "\nRAM 0x0 0x1 a.o\n");
  EXPECT_EQ(cut(text, configuration), "RAM 0x0 0x1");
}

// Copies the line views into strings that compare with literals. A failed call is recorded and
// gives an empty list, the same value as a text without a table.
std::vector<std::string> table(std::string_view text) {
  auto lines = cross_ref_table_lines(text);
  EXPECT_TRUE(lines.ok());
  return lines.ok() ? std::vector<std::string>(lines->begin(), lines->end())
                    : std::vector<std::string>();
}

TEST(CrossRefTable, IsEveryLineAfterTheFirstHeaderLine) {
  using Lines = std::vector<std::string>;
  // The last line has no LF and must still be returned, without one being added.
  EXPECT_EQ(table("x\nSymbol    File\nfoo  a.o\n      b.o"),
            (Lines{"foo  a.o\n", "      b.o"}));
  // The header may stand inside a longer line; only its first occurrence counts.
  EXPECT_EQ(table("Cross Reference Table\n\nSymbol\tFile  (cref)\n\nSymbol File\n"),
            (Lines{"\n", "Symbol File\n"}));
  EXPECT_EQ(table("符号                文件\n函数 文件.o\n"), (Lines{"函数 文件.o\n"}));
  // The words must stand on one line.
  EXPECT_EQ(table("Symbol\nFile\nfoo a.o\n"), Lines{});
  EXPECT_EQ(table("no table here\n"), Lines{});
  EXPECT_EQ(table("Symbol File"), Lines{});  // a header on the last line leaves nothing after it
}

}  // namespace
}  // namespace mapfile

namespace mapfile {
namespace {

// The cuts are literal searches; they must give what the section expressions give under the
// matcher, for odd texts and real maps alike.
TEST(CutSection, AgreesWithTheSectionExpressions) {
  // Group 1 of each expression is the section's text. The first two use the lazy "+?" and stop at
  // the earliest possible "OUTPUT("; the configuration uses a greedy "+" and runs to the last
  // possible end marker.
  struct Expression {
    MarkerSection section;
    const char* english;
    const char* chinese;
  } expressions[] = {
      {MarkerSection::archive_members, R"(Archive member included([\s\S]+?)OUTPUT\()",
       R"(由于文件([\s\S]+?)OUTPUT\()"},
      {MarkerSection::memory_map, R"(Linker script and memory map([\s\S]+?)OUTPUT\()",
       R"(链结器命令稿和内存映射([\s\S]+?)OUTPUT\()"},
      {MarkerSection::memory_configuration, "Attributes\n([\\s\\S]+)\nLinker script and memory map",
       "属性\n([\\s\\S]+)\n链结器命令稿和内存映射"},
  };
  // Mostly borderline inputs: markers that touch, repeat, stand in the wrong order or occur in
  // both languages. In "Attributes\nAttributes\n\nLinker script and memory map" the body starts at
  // 11 and the last end marker at 22, so the section is the second "Attributes" with its LF.
  std::vector<std::string> texts = {
      "", "Archive member included", "Archive member includedOUTPUT(", "Archive member includedxOUTPUT(",
      "Archive member includedOUTPUT(OUTPUT(", "OUTPUT(Archive member included\nOUTPUT",
      "Archive member included a Archive member included b OUTPUT( c OUTPUT(",
      "由于文件 OUTPUT(Archive member included", "由于文件 x OUTPUT( Archive member included y OUTPUT(",
      "Attributes\nLinker script and memory map", "Attributes\n\nLinker script and memory map",
      "Attributes\nx\nLinker script and memory map\ny\nLinker script and memory map",
      "Attributes\nAttributes\n\nLinker script and memory map",
      "\nLinker script and memory map Attributes\nx", "属性\n属性\n链结器命令稿和内存映射",
      "Linker script and memory mapOUTPUT( Linker script and memory map..OUTPUT(",
      "链结器命令稿和内存映射\n中\nOUTPUT(x) Linker script and memory map",
  };
  for (const char* name : {"arm_en.map", "arm_zh.map", "host_en.map", "real/01_x86-i386-kernel-tiny.map"})
    texts.push_back(*read_map_text(testing::fixture(name)));

  for (const auto& e : expressions) {
    Pattern english(e.english), chinese(e.chinese);
    for (const auto& text : texts) {
      // Follows the order of cut_section(): the Chinese expression counts only when the English
      // one matches nowhere in this text.
      const Pattern& used = english.first_match(text)->has_value() ? english : chinese;
      const auto match = *used.first_match(text);
      auto cut = cut_section(text, e.section);
      ASSERT_TRUE(cut.ok());
      // Stops the test on a mismatch, since the block below reads `*cut` whenever the expression
      // matched and so needs both to hold a value.
      ASSERT_EQ(cut->has_value(), match.has_value()) << e.english << " in " << text.substr(0, 80);
      if (match) {
        // Compares addresses, not characters: with repeated markers, equal text could come from a
        // different place. The same start and the same size together prove that it is the same
        // stretch of `text`.
        EXPECT_EQ((*cut)->data(), match->group(1).data()) << e.english;
        EXPECT_EQ((*cut)->size(), match->group(1).size()) << e.english;
      }
    }
  }
}

}  // namespace
}  // namespace mapfile
