#include "mapfile/reader/path_rules.h"

#include <gtest/gtest.h>

namespace mapfile {
namespace {

struct NameCase {
  const char* text;
  PathStyle style;
  const char* base;
  const char* module;
  const char* member;
};

class PathRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(PathRules, DerivesBaseModuleAndMemberNames) {
  const NameCase& c = GetParam();
  EXPECT_EQ(base_name(c.text, c.style), c.base) << c.text;
  EXPECT_EQ(module_name(c.text, c.style), c.module) << c.text;
  EXPECT_EQ(member_name(c.text, c.style), c.member) << c.text;
}

constexpr auto posix = PathStyle::posix;
constexpr auto windows = PathStyle::windows;

INSTANTIATE_TEST_SUITE_P(
    Cases, PathRules,
    ::testing::Values(
        NameCase{"build/main.o", posix, "main.o", "main.o", "main.o"},
        NameCase{"main.o", posix, "main.o", "main.o", "main.o"},
        NameCase{"lib/libdrv.a(uart.o)", posix, "libdrv.a(uart.o)", "libdrv.a", "uart.o"},
        NameCase{"*fill*", posix, "*fill*", "*fill*", "*fill*"},
        NameCase{"build/", posix, "", "", ""},
        // A "/" inside the member still counts for the base name, but the module name deletes the
        // parenthesised part first.
        NameCase{"/x/liby.a(sub/m.o)", posix, "m.o)", "liby.a", "sub/m.o"},
        // Windows separators are plain characters on Linux.
        NameCase{"C:\\sdk\\lib\\libq.a(m1.o)", posix, "C:\\sdk\\lib\\libq.a(m1.o)",
                 "C:\\sdk\\lib\\libq.a", "m1.o"},
        NameCase{"C:\\sdk\\lib\\libq.a(m1.o)", windows, "libq.a(m1.o)", "libq.a", "m1.o"},
        NameCase{"C:/msys/lib/x.o", windows, "x.o", "x.o", "x.o"},
        NameCase{"C:main.o", windows, "main.o", "main.o", "main.o"},
        NameCase{"\\\\server\\share\\libz.a(z.o)", windows, "libz.a(z.o)", "libz.a", "z.o"},
        NameCase{"d:\\", windows, "", "", ""},
        // Several parenthesised parts: each goes; the member runs to the last ")".
        NameCase{"a(b)c(d)", posix, "a(b)c(d)", "ac", "b)c(d"},
        // An unclosed "(" stays.
        NameCase{"lib/odd(.a", posix, "odd(.a", "odd(.a", "odd(.a"},
        // Non-ASCII names pass through whole.
        NameCase{"库/模块.a(文件.o)", posix, "模块.a(文件.o)", "模块.a", "文件.o"}));

}  // namespace
}  // namespace mapfile

#include <random>

#include "mapfile/reader/pattern.h"

namespace mapfile {
namespace {

// Found by fuzzing: a module text with a long run of "(" and no ")" made the module name quadratic
// (each "(" searched the rest of the text for its ")"); a megabyte of them would keep a job busy for
// hours. The name must still be what deleting every "\(.*?\)" match gives.
TEST(FuzzRegression, ARunOfOpeningParenthesesKeepsTheModuleName) {
  const std::string run(1 << 20, '(');
  EXPECT_EQ(module_name("lib/x" + run + ".a"), "x" + run + ".a");
  EXPECT_EQ(module_name("lib/x" + run + ".a(m.o)"), "x");

  const Pattern parenthesised(R"(\(.*?\))");
  auto by_expression = [&](const std::string& text) {
    std::string kept;
    std::size_t from = 0;
    EXPECT_TRUE(parenthesised
                    .for_each_match(text,
                                    [&](const Match& m) {
                                      kept += text.substr(from, m.start() - from);
                                      from = m.end();
                                    })
                    .ok());
    kept += text.substr(from);
    return std::string(base_name(kept));
  };
  const char pieces[] = {'(', ')', 'a', '/', '\n'};
  std::mt19937 random(5);
  for (int t = 0; t < 5000; ++t) {
    std::string text;
    const int n = static_cast<int>(random() % 16);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    EXPECT_EQ(module_name(text), by_expression(text)) << text;
  }
}

}  // namespace
}  // namespace mapfile
