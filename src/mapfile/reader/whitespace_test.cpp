#include "mapfile/reader/whitespace.h"

#include <gtest/gtest.h>

#include <string>

namespace mapfile {
namespace {

using Fields = std::vector<std::string_view>;

TEST(Whitespace, TrimsAndSplitsAtUnicodeWhiteSpace) {
  EXPECT_EQ(trim_space("  foo bar \t\r\n"), "foo bar");
  EXPECT_EQ(trim_space("\u3000名前\u00a0"), "名前");
  EXPECT_EQ(trim_space(" \t \n"), "");
  EXPECT_EQ(trim_space("x"), "x");
  // A multi-byte letter whose last byte looks like part of a space is kept.
  EXPECT_EQ(trim_space("\u3001"), "\u3001");

  EXPECT_EQ(split_space("foo   lib/a.a(m.o)\n"), (Fields{"foo", "lib/a.a(m.o)"}));
  EXPECT_EQ(split_space("   build/main.o\n"), (Fields{"build/main.o"}));
  EXPECT_EQ(split_space("a\u2003b\u205fc\u0085d"), (Fields{"a", "b", "c", "d"}));
  EXPECT_EQ(split_space(" \t\n"), Fields{});
  EXPECT_EQ(split_space("函数\u3000文件"), (Fields{"函数", "文件"}));
}

}  // namespace
}  // namespace mapfile
