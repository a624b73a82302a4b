#include "build/member_path.h"

#include <gtest/gtest.h>

namespace build {
namespace {

struct MemberCase {
  const char* name;
  const char* path;
  bool folder;
};

class MemberPath : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberPath, StaysInsideTheExtractionFolder) {
  const MemberCase& c = GetParam();
  EXPECT_EQ(member_relative_path(c.name), c.path) << c.name;
  EXPECT_EQ(is_folder_member(c.name), c.folder) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemberPath,
    ::testing::Values(
        MemberCase{"sdk/app/main.c", "sdk/app/main.c", false},
        MemberCase{"sdk/app/", "sdk/app", true}, MemberCase{"Makefile", "Makefile", false},
        MemberCase{"../evil", "evil", false}, MemberCase{"../../etc/passwd", "etc/passwd", false},
        MemberCase{"sdk/../../x", "sdk/x", false}, MemberCase{"/abs", "abs", false},
        MemberCase{"///abs//deep///f", "abs/deep/f", false}, MemberCase{"a/./b", "a/b", false},
        MemberCase{"./", "", true}, MemberCase{"..", "", false}, MemberCase{"", "", false},
        MemberCase{"C:/Windows/x.dll", "Windows/x.dll", false},
        MemberCase{"c:evil.txt", "evil.txt", false},
        MemberCase{"\\\\server\\share\\sdk\\f.c", "sdk/f.c", false},
        MemberCase{"//server/share/f", "f", false}, MemberCase{"//server", "", false},
        // Three separators start no share: they are leading separators.
        MemberCase{"///x/y", "x/y", false}, MemberCase{"..\\..\\evil.bat", "evil.bat", false},
        MemberCase{"sdk\\inc\\", "sdk/inc", true},
        // Only a leading drive prefix is one; names with dots or colons elsewhere stay.
        MemberCase{"a/C:/b", "a/C:/b", false}, MemberCase{"...", "...", false},
        MemberCase{".hidden/..rc", ".hidden/..rc", false},
        MemberCase{"固件/说明.txt", "固件/说明.txt", false}));

// Found by fuzzing: a drive behind a leading separator or a dot part started the path again as a
// drive ("\\C:" gave "C:", which Windows reads as the current folder of drive C).
TEST(FuzzRegression, ADriveBehindDroppedPartsIsDroppedToo) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {{"\\C:", ""},          {"/C:/Windows/x.dll", "Windows/x.dll"},
               {"../C:x", "x"},        {"./d:/a/b", "a/b"},
               {"C:C:evil", "evil"},   {"///C:/x", "x"},
               {"/C:..", ""},          {"a/C:/b", "a/C:/b"}};
  for (const auto& c : cases) EXPECT_EQ(member_relative_path(c.name), c.path) << c.name;
}

}  // namespace
}  // namespace build
