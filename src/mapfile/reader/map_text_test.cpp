#include "mapfile/reader/map_text.h"

#include <gtest/gtest.h>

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
      {dir.write("latin1.map", "Caf\xE9\n"), "not UTF-8"},
      {dir.write("garbage.map", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe", 11)),
       "not UTF-8"},
  };
  for (const auto& c : cases) {
    auto text = read_map_text(c.path);
    ASSERT_FALSE(text.ok()) << c.path;
    EXPECT_NE(text.reason().find(c.reason), std::string::npos) << text.reason();
  }
}

TEST(ReadMapText, CrLfFixtureGivesTheSameTextAsLf) {
  auto lf = read_map_text(testing::fixture("arm_en.map"));
  auto crlf = read_map_text(testing::fixture("arm_crlf.map"));
  ASSERT_TRUE(lf.ok() && crlf.ok());
  EXPECT_EQ(*lf, *crlf);
}

}  // namespace
}  // namespace mapfile
