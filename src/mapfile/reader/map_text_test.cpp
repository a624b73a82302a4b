#include "mapfile/reader/map_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mapfile/test_files.h"

namespace mapfile {
namespace {

using testing::TempDir;

TEST(Utf8, FindsTheFirstInvalidSequence) {
  struct Case {
    std::string text;
    std::size_t bad;
  } cases[] = {
      {"plain ASCII text that is longer than eight bytes", std::string::npos},
      {"链结器命令稿和内存映射 \u00e9 \U0001F600", std::string::npos},
      {"abc\x80", 3},                    // lone continuation byte
      {"abcdefgh\xC3", 8},               // truncated two-byte sequence at the end
      {"\xC0\xAF", 0},                   // overlong "/"
      {"\xE0\x80\xAF", 0},               // overlong, three bytes
      {"ok\xED\xA0\x80", 2},             // UTF-16 surrogate
      {"\xF4\x90\x80\x80", 0},           // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xE4\xB8", 0},                   // truncated three-byte sequence
      {"a\xE4\xB8x", 1},
      {std::string("nul\0byte", 8), std::string::npos},  // NUL is valid UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(find_invalid_utf8(c.text), c.bad) << c.text;
}

TEST(LineEnds, CrLfAndLoneCrBecomeLf) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"}, {"a\rb\r", "a\nb\n"},   {"a\r\r\nb", "a\n\nb"},
      {"a\n\rb", "a\n\nb"},     {"no line end", "no line end"}, {"\r", "\n"},
  };
  for (auto c : cases) {
    normalize_line_ends(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(ReadMapText, ReadsUtf8AndNormalisesLineEnds) {
  TempDir dir;
  auto text = read_map_text(dir.write("crlf.map", "Memory Configuration\r\n\r\nName\r\n属性\r"));
  ASSERT_TRUE(text.ok()) << text.reason();
  EXPECT_EQ(*text, "Memory Configuration\n\nName\n属性\n");

  auto empty = read_map_text(dir.write("empty.map", ""));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST(ReadMapText, FailsWithAReasonOnFilesItCannotUse) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.map");
  struct Case {
    std::filesystem::path path;
    const char* reason;
  } cases[] = {
      {dir / "missing.map", "No such file"},
      {dir / "folder.map", "Is a directory"},
      // Neither UTF-8 nor GB18030: a Latin-1 letter before a line end, an ELF header, GBK cut off
      // in the middle of a character.
      {dir.write("latin1.map", "Caf\xE9\n"), "latin1.map is not UTF-8 text (invalid byte at offset 3)"},
      {dir.write("garbage.map", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe", 11)),
       "not UTF-8"},
      {dir.write("cut.map", "\xB9\xCC\xBC\xFE/\xC7"), "cut.map is not UTF-8 text (invalid byte at offset 0)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notes;
    auto text = read_map_text(c.path, [&](const std::string& line) { notes.push_back(line); });
    ASSERT_FALSE(text.ok()) << c.path;
    EXPECT_NE(text.reason().find(c.reason), std::string::npos) << text.reason();
    EXPECT_EQ(notes, std::vector<std::string>{}) << "a file that cannot be read is not noted";
  }
}

TEST(Gb18030, ThePlatformsConverterDecodesGbkAndRejectsTheRest) {
  struct Case {
    std::string bytes;
    std::optional<std::string> utf8;
  } cases[] = {
      {"", ""},
      {"ASCII stays\n", "ASCII stays\n"},
      {"\xB9\xCC\xBC\xFE/\xC1\xB4\xBD\xD3.map", "固件/链接.map"},  // GBK, two bytes a character
      {"\xD6\xD0\r\n\xCE\xC4", "中\r\n文"},
      {"\xB9\xCC\xBC", std::nullopt},     // cut off after a first byte
      {"\xB9\n\xBC\xFE", std::nullopt},  // a first byte followed by a line end
      {"\xFF", std::nullopt},             // no GB18030 byte at all
#ifndef _WIN32
      // Four-byte sequences are GB18030 beyond GBK. Windows converts them with code page 54936;
      // Wine, which runs the Windows tests, has only GBK's 936.
      {"\x81\x30\x81\x30", "\u0080"},
      {"\x90\x30\x81\x30", "\U00010000"},
      {"\x80", std::nullopt},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(gb18030_to_utf8(c.bytes), c.utf8) << c.bytes;
}

TEST(ReadMapText, AGbkMapIsReadAsItsUtf8OriginalAndNoted) {
  std::vector<std::string> notes;
  auto note = [&](const std::string& line) { notes.push_back(line); };
  auto utf8 = read_map_text(testing::fixture("arm_cn_path.map"), note);
  ASSERT_TRUE(utf8.ok()) << utf8.reason();
  EXPECT_EQ(notes, std::vector<std::string>{}) << "UTF-8 is read without a word";
  EXPECT_NE(utf8->find("固件工程/库/lib驱动.a(串口.o)"), std::string::npos);

  auto gbk = read_map_text(testing::fixture("arm_cn_path_gbk.map"), note);
  ASSERT_TRUE(gbk.ok()) << gbk.reason();
  EXPECT_TRUE(*gbk == *utf8) << "the GBK map decodes to the bytes of its UTF-8 original";
  EXPECT_EQ(notes, std::vector<std::string>{"arm_cn_path_gbk.map is not UTF-8: read as GB18030"});

  // With CR LF line ends as well: the line ends are turned after the decoding.
  TempDir dir;
  std::string crlf;
  for (char c : testing::read_file(testing::fixture("arm_cn_path_gbk.map")))
    c == '\n' ? crlf += "\r\n" : crlf += c;
  auto gbk_crlf = read_map_text(dir.write("固件.map", crlf), note);
  ASSERT_TRUE(gbk_crlf.ok()) << gbk_crlf.reason();
  EXPECT_TRUE(*gbk_crlf == *utf8);
  EXPECT_EQ(notes.back(), "固件.map is not UTF-8: read as GB18030");
}

TEST(ReadMapText, CrLfFixtureGivesTheSameTextAsLf) {
  auto lf = read_map_text(testing::fixture("arm_en.map"));
  auto crlf = read_map_text(testing::fixture("arm_crlf.map"));
  ASSERT_TRUE(lf.ok() && crlf.ok());
  EXPECT_EQ(*lf, *crlf);
}

}  // namespace
}  // namespace mapfile
