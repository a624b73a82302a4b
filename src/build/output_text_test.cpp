#include "build/output_text.h"

#include <gtest/gtest.h>

namespace build {
namespace {

struct TextCase {
  const char* bytes;
  const char* text;
};

class ReplaceInvalidUtf8 : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReplaceInvalidUtf8, ReplacesEachIllFormedPartOnce) {
  EXPECT_EQ(replace_invalid_utf8(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceInvalidUtf8,
    ::testing::Values(
        TextCase{"", ""}, TextCase{"make: all", "make: all"}, TextCase{"编译 ✓ 😀", "编译 ✓ 😀"},
        // A Latin-1 byte in the middle of a compiler message.
        TextCase{"caf\xE9 ok", "caf\uFFFD ok"},
        // Stray continuation bytes and bytes that never start a sequence: one each.
        TextCase{"\x80\xBF", "\uFFFD\uFFFD"},
        TextCase{"a\xFF\xFE"
                 "b",
                 "a\uFFFD\uFFFDb"},
        // Overlong forms, a surrogate, a code point past U+10FFFF: the lead byte alone, then the
        // continuation bytes as strays.
        TextCase{"\xC0\xAF", "\uFFFD\uFFFD"}, TextCase{"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
        TextCase{"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        TextCase{"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        // A sequence cut short counts once, whatever follows it.
        TextCase{"\xE7\xBC"
                 "x",
                 "\uFFFDx"},
        TextCase{"\xF0\x9F\x98", "\uFFFD"}, TextCase{"\xE7\xBC\xE7\xBC\x96", "\uFFFD编"}));

TEST(OutputLineText, DecodesThenTrimsEveryKindOfWhiteSpace) {
  EXPECT_EQ(output_line_text("  gcc -c main.c\r"), "gcc -c main.c");
  EXPECT_EQ(output_line_text("\t\xE3\x80\x80全角\xC2\xA0"), "全角");
  EXPECT_EQ(output_line_text(" \t\r"), "");
  EXPECT_EQ(output_line_text("  bad \xFF byte  "), "bad \uFFFD byte");
}

}  // namespace
}  // namespace build
