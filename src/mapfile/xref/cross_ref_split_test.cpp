/*
 * Runs the splitting pass on small cross-reference tables written out as literals and checks both
 * the exact texts it yields and what those texts give when read back. The table-driven tests hold
 * one case per entry and compare tmp and func byte for byte, or line_without_file with the line
 * that read_cross_ref_rows finds. Two helpers lay lines out by column for the cases in which the
 * position of the file decides where the symbol ends. A round trip through both readers shows that
 * the quoting can be undone.
 */
#include "mapfile/xref/cross_ref_split.h"

#include <gtest/gtest.h>

#include "mapfile/xref/cross_ref_rows.h"

namespace mapfile {
namespace {

// Two kinds of line are easy to mistake here. "   b   z.o" has two fields but is indented, so it
// defines nothing: it goes behind a, quoted for its inner blanks, and func gains no line. "op(int,
// long) b.o" has three fields, so with f current it becomes "fop int, long  b.o", where the blank
// that replaces ")" and the line's own blank make two.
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
    // ASSERT leaves the test before split-> is used on a result without a value; the EXPECT checks
    // below let the remaining cases run.
    ASSERT_TRUE(split.ok()) << c.name;
    EXPECT_EQ(split->tmp, c.tmp) << c.name;
    EXPECT_EQ(split->func, c.func) << c.name;
  }
}

// Lines as ld lays them out: a symbol of up to 48 bytes padded to column 50, a longer one followed
// by one blank, further files indented to column 50.
std::string symbol_line(std::string_view symbol, std::string_view file) {
  std::string line(symbol);
  // Columns count from 0: a 48-byte symbol gets two blanks and a 49-byte one gets one, so both
  // have the file at column 50. From 50 bytes on, the single blank puts the file further right.
  line += symbol.size() < 49 ? std::string(50 - symbol.size(), ' ') : " ";
  return line + std::string(file) + "\n";
}
std::string file_line(std::string_view file) { return std::string(50, ' ') + std::string(file) + "\n"; }

TEST(SplitCrossRefTable, ReadsSymbolsAndFilesAsLdLaysThemOut) {
  const std::string sym49(49, 's');              // exactly 49 bytes: one blank, file at column 50
  // The first 49 bytes end with "(unsigned", so "int, bool)" starts at column 50, just where a
  // file would. The whole symbol has 60 bytes, which puts its real file at column 61.
  const std::string cpp49 = "ns::Table<bool, 1, 256>::set_value_at_ix(unsigned int, bool)";  // blank at 49
  struct Case {
    const char* name;
    std::string table;
    std::string tmp, func;
  } cases[] = {
      {"link-time optimisation: the object is the file before the plugin note",
       symbol_line("foo", "lto.o (symbol from plugin)") + file_line("build/main.o"),
       "foo lto.o\nfoo" + file_line("build/main.o"), "foo lto.o\n"},
      {"a 49-byte symbol whose file no other line names: the file starts at column 50",
       symbol_line(sym49, "only/here.o"), symbol_line(sym49, "only/here.o"),
       symbol_line(sym49, "only/here.o")},
      {"a symbol with a blank at column 49: the known file decides where it ends",
       symbol_line(cpp49, "lib/libt.a(t.o)") + file_line("lib/libt.a(t.o)"),
       "\"" + cpp49 + "\" lib/libt.a t.o\n\"" + cpp49 + "\" lib/libt.a t.o\n",
       "\"" + cpp49 + "\" lib/libt.a(t.o)\n"},
      {"without a known file, the column-49 rule cuts such a symbol",
       symbol_line(cpp49, "lib/libt.a(t.o)"),
       "\"ns::Table<bool, 1, 256>::set_value_at_ix(unsigned\" \"int, bool) lib/libt.a\" t.o\n",
       "\"ns::Table<bool, 1, 256>::set_value_at_ix(unsigned\" \"int, bool) lib/libt.a(t.o)\"\n"},
      {"a quotation mark inside a value is doubled",
       symbol_line("operator\"\" _kb(unsigned long long)", "build/units.o"),
       "\"operator\"\"\"\" _kb(unsigned long long)\" build/units.o\n",
       "\"operator\"\"\"\" _kb(unsigned long long)\" build/units.o\n"},
  };
  for (const auto& c : cases) {
    auto split = split_cross_ref_table("Symbol File\n" + c.table);
    ASSERT_TRUE(split.ok()) << c.name;
    EXPECT_EQ(split->tmp, c.tmp) << c.name;
    EXPECT_EQ(split->func, c.func) << c.name;
  }
}

// What the splitting pass writes reads back whole: quotation marks undone, doubled ones single.
TEST(SplitCrossRefTable, ValuesWithBlanksAndQuotationMarksReadBackWhole) {
  const std::string symbol = "operator\"\" _kb(unsigned long long)";
  auto split = split_cross_ref_table("Symbol File\n" + symbol_line(symbol, "my dir/units.o") +
                                     file_line("c:/program files (x86)/lib/libm.a(sqrt.o)"));
  ASSERT_TRUE(split.ok());
  std::vector<SymbolDefinition> definitions = read_symbol_definitions(split->func);
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_EQ(definitions[0].func, symbol);
  // file_full keeps the folder with its blank, while file is the base name alone.
  EXPECT_EQ(definitions[0].file_full, "my dir/units.o");
  EXPECT_EQ(definitions[0].file, "units.o");
  ReadBackRows read = read_cross_ref_rows(split->tmp);
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].func, symbol);
  EXPECT_EQ(read.rows[0].file, "my dir/units.o");
  EXPECT_FALSE(read.rows[0].other);
  EXPECT_EQ(read.rows[1].func, symbol);
  // The parentheses of "(x86)" stay part of the path; only the closing "(sqrt.o)" is taken as the
  // member.
  EXPECT_EQ(read.rows[1].file, "c:/program files (x86)/lib/libm.a");
  EXPECT_EQ(read.rows[1].other, "sqrt.o");
}

// The job tells of a line that reads back without a file from the splitting pass's own finding,
// after the map text is gone: that finding must be the line at which reading back stops.
TEST(SplitCrossRefTable, FindsTheLineThatReadsBackWithoutAFile) {
  struct Case {
    const char* name;
    std::string table;
    bool has_one;
  } cases[] = {
      {"every line names a file", "f  a.o\n   b.o\ng  lib/c.a(d.o)\n", false},
      {"an empty last line", "f  a.o\n   b.o\n\n", true},
      {"a line of blanks and a tab inside the table", "f  a.o\n   \t \ng  b.o\n", true},
      {"a blank line before the first symbol is skipped", "\nf  a.o\n", false},
      {"a file before the first symbol", "\n   x.o\nf  a.o\n", true},
      {"white space that reading back does not split at", "f  a.o\n\vx.o\n", true},
      {"a defining line whose quotation marks join its two fields", "\"a b\"\n   c.o\n", true},
      {"a defining line whose quoted symbol stays a field of its own", "\"a\" b\n   c.o\n", false},
      {"the first of two such lines", "f  a.o\n\n   b.o\n\n", true},
  };
  for (const auto& c : cases) {
    auto split = split_cross_ref_table("Symbol File\n" + c.table);
    ASSERT_TRUE(split.ok()) << c.name;
    std::string tmp = split->tmp;
    // Both numbers count the lines of tmp from 1. In the last case the second and fourth lines
    // hold nothing but f, so both sides must give 2, not 4.
    EXPECT_EQ(split->line_without_file, read_cross_ref_rows(tmp).line_without_file) << c.name;
    // Equality alone would also hold if both sides gave 0 for every table; has_one rules that out.
    EXPECT_EQ(split->line_without_file != 0, c.has_one) << c.name;
  }
}

}  // namespace
}  // namespace mapfile
