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
        // Several groups in parentheses: each goes; the member is the group that ends the text.
        NameCase{"a(b)c(d)", posix, "a(b)c(d)", "ac", "d"},
        // A folder with parentheses and blanks (a toolchain under "Program Files").
        NameCase{"c:/program files (x86)/avr/lib/libgcc.a(_udivmodsi4.o)", windows,
                 "libgcc.a(_udivmodsi4.o)", "libgcc.a", "_udivmodsi4.o"},
        NameCase{"c:/program files (x86)/avr/lib/crtm2560.o", windows, "crtm2560.o", "crtm2560.o",
                 "crtm2560.o"},
        // Only a text that ends in ")" names a member.
        NameCase{"a(b)c", posix, "a(b)c", "ac", "a(b)c"},
        // An unclosed "(" stays.
        NameCase{"lib/odd(.a", posix, "odd(.a", "odd(.a", "odd(.a"},
        // Non-ASCII names pass through whole.
        NameCase{"库/模块.a(文件.o)", posix, "模块.a(文件.o)", "模块.a", "文件.o"}));

// A map linked on Windows names the same files on every platform: the names of its module texts
// take both separators and drop drives and shares, wherever the map is read.
TEST(PathRules, NamesInsideAMapFollowTheMap) {
  struct Case {
    const char* text;
    const char* module;
    const char* member;
  } cases[] = {
      {"D:\\APP\\art_pi\\Middlewares\\libtouchgfx-float-abi-hard.a(Texts.o)",
       "libtouchgfx-float-abi-hard.a", "Texts.o"},
      {"fpv5-d16\\libc_nano.a(lib_a-memset.o)", "libc_nano.a", "lib_a-memset.o"},
      {"c:/program files (x86)/avr/lib/avr6/libm.a(fp_split3.o)", "libm.a", "fp_split3.o"},
      {"C:build.o", "build.o", "build.o"},
      {"\\\\server\\share\\obj\\main.o", "main.o", "main.o"},
      {"build/main.o", "main.o", "main.o"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(module_name(c.text), c.module) << c.text;
    EXPECT_EQ(member_name(c.text), c.member) << c.text;
  }
}

TEST(PathRules, SplitsAnArchiveFromItsMember) {
  struct Case {
    const char* file;
    const char* archive;
    std::optional<std::string_view> member;
  } cases[] = {
      {"lib/libx.a(m.o)", "lib/libx.a", "m.o"},
      {"build/main.o", "build/main.o", std::nullopt},
      {"c:/program files (x86)/lib/libgcc.a(_udivmodsi4.o)", "c:/program files (x86)/lib/libgcc.a",
       "_udivmodsi4.o"},
      {"lib/libx.a(foo(1).o)", "lib/libx.a", "foo(1).o"},
      {"c:/program files (x86)/x.o", "c:/program files (x86)/x.o", std::nullopt},
      {"(m.o)", "(m.o)", std::nullopt},
      {"lib/odd.a(m.o))", "lib/odd.a(m.o))", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    ArchiveMember split = split_archive_member(c.file);
    EXPECT_EQ(split.archive, c.archive) << c.file;
    EXPECT_EQ(split.member, c.member) << c.file;
  }
}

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
    return std::string(base_name(kept, map_path_style));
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
