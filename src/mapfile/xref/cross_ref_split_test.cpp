#include "mapfile/xref/cross_ref_split.h"

#include <gtest/gtest.h>

namespace mapfile {
namespace {

TEST(SplitCrossRefTable, FilesEveryLineBehindItsSymbol) {
  struct Case {
    const char* name;
    std::string map_text;
    std::string tmp, func;
  } cases[] = {
      {"lines up to the header are passed over; the last line may lack its LF",
       "foo  x.o\nCross Reference Table\nSymbol  File\nfoo   lib/a.a(m.o)\n      b.o",
       "foo   lib/a.a m.o \nfoo      b.o", "foo   lib/a.a(m.o)\n"},
      {"no header: nothing is written", "Archive member included\nfoo  x.o\n", "", ""},
      {"an indented line is a further file of the symbol, blanks and all",
       "Symbol File\na  x.o\n   y.o\n   b   z.o\n   w.o\n",
       "a  x.o\na   y.o\na \"b   z.o\"\na   w.o\n", "a  x.o\n"},
      {"a line of three or more fields keeps the symbol and is glued to it",
       "Symbol File\nf  a.o\nop(int, long) b.o\n   c.o\n",
       "f  a.o\nfop int, long  b.o\nf   c.o\n", "f  a.o\n"},
      {"lines before the first defining line stand behind the empty symbol",
       "Symbol File\n\n   x.o\nf  a.o\n\n", "\n   x.o\nf  a.o\nf\n", "f  a.o\n"},
      {"any white space separates fields, not only blanks and tabs",
       "Symbol File\nf\u3000a.o\n\u3000b.o\n", "f\u3000a.o\nf\u3000b.o\n", "f\u3000a.o\n"},
      {"the Chinese header", "符号    文件\n函数  lib/库.a(模块.o)\n", "函数  lib/库.a 模块.o \n",
       "函数  lib/库.a(模块.o)\n"},
  };
  for (const auto& c : cases) {
    auto split = split_cross_ref_table(c.map_text);
    ASSERT_TRUE(split.ok()) << c.name;
    EXPECT_EQ(split->tmp, c.tmp) << c.name;
    EXPECT_EQ(split->func, c.func) << c.name;
  }
}

}  // namespace
}  // namespace mapfile
