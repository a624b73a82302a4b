// The tree models and the count table from small tables: ordering, duplicate base names, symbols
// with several defining lines.

#include "mapfile/xref/cross_ref_trees.h"

#include <gtest/gtest.h>

#include "mapfile/xref/count_table.h"
#include "mapfile/xref/cross_ref_rows.h"
#include "mapfile/xref/cross_ref_split.h"
#include "mapfile/xref/xref_test_support.h"

namespace mapfile {
namespace {

// The completed rows of a table (the lines after its header), with the texts they view.
struct Analysis {
  SplitContents split;
  std::vector<SymbolDefinition> definitions;
  DefiningFiles defining_files;
  std::vector<CrossRefRow> rows;
};

std::unique_ptr<Analysis> analyse(std::string_view table) {
  auto a = std::make_unique<Analysis>();
  auto split = split_cross_ref_table("Symbol  File\n" + std::string(table));
  EXPECT_TRUE(split.ok());
  a->split = std::move(split).value();
  a->definitions = read_symbol_definitions(a->split.func);
  ReadBackRows read = read_cross_ref_rows(a->split.tmp);
  EXPECT_EQ(read.line_without_file, 0u);
  a->rows = std::move(read.rows);
  a->defining_files = complete_rows(a->rows, a->definitions);
  return a;
}

TEST(CrossRefTrees, SiblingsStandInCodePointOrder) {
  auto a = analyse(
      "b  alpha.a(m.o)\n"
      "a  _x.a(m.o)\n"
      "c  Zeta.a(m.o)\n"
      "d  9.o\n"
      "é  Zeta.a(z.o)\n"
      "E  Zeta.a(Z.o)\n"
      "   Zeta.a(_.o)\n"
      "   Zeta.a(a.o)\n");
  EXPECT_EQ(show(build_rootlist1(CrossRefIndex(a->rows))),
            "9.o(d) Zeta.a(E(Z.o _.o a.o) c(m.o) é(z.o)) _x.a(a(m.o)) alpha.a(b(m.o))");
}

TEST(CrossRefTrees, ArchivesWithOneBaseNameInTwoFolders) {
  auto a = analyse(
      "f  /b/libx.a(f.o)\n"
      "   /a/libx.a(g.o)\n"
      "   main.o\n"
      "g  /a/libx.a(g.o)\n");
  Rootlist2 tree = build_rootlist2(CrossRefIndex(a->rows));
  // One node per path, in path order, both labelled libx.a; the members of f come from the lines of
  // both archives under either node.
  EXPECT_EQ(show(tree.model), "libx.a(libx.a(f(f.o g.o) g(g.o))) libx.a(libx.a(f(f.o g.o))) main.o(libx.a(f))");
  EXPECT_EQ(tree.dict_file, (std::map<std::string, std::string>{{"libx.a", "/b/libx.a"},
                                                                {"main.o", "main.o"}}));
  EXPECT_EQ(show(build_rootlist1(CrossRefIndex(a->rows))), "libx.a(f(f.o g.o) g(g.o))");
}

TEST(CrossRefTrees, SymbolWithTwoDefiningFilesNamesEachOnce) {
  auto a = analyse(
      "dup  weak.o\n"
      "dup  lib/s.a(strong.o)\n"
      "     user.o\n"
      "dup  weak.o\n"
      "one  weak.o\n");
  ASSERT_EQ(a->rows.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a->rows[i].func_file, "weak.o, s.a");
  EXPECT_EQ(show(build_rootlist1(CrossRefIndex(a->rows))), "weak.o(one) weak.o, s.a(dup(strong.o))");
  EXPECT_EQ(show(build_rootlist2(CrossRefIndex(a->rows)).model),
            "s.a(weak.o, s.a(dup(strong.o))) user.o(weak.o, s.a(dup)) "
            "weak.o(weak.o(one) weak.o, s.a(dup))");
}

// A demangled constructor has a defining line for each of its variants, all in one file: the label
// names that file once, not "MainView.oMainView.o".
TEST(CrossRefTrees, DefiningLinesOfOneFileGiveThatFileOnce) {
  auto a = analyse(
      "MainView::MainView()                              gui/MainView.o\n"
      "MainView::MainView()                              gui/MainView.o\n"
      "                                                  gui/Screen.o\n");
  ASSERT_EQ(a->rows.size(), 3u);
  EXPECT_EQ(a->rows[2].func_file, "MainView.o");
  EXPECT_EQ(show(build_rootlist1(CrossRefIndex(a->rows))), "MainView.o(MainView::MainView())");
}

TEST(CrossRefTrees, RowsWithoutDefiningFileTakeNoPart) {
  // "op(int, long) x.o" keeps the symbol f and reads back as (fop, int,, long): a member without a
  // defining file. It is kept as a row but stands in neither tree nor in the count table.
  auto a = analyse("f  a.o\nop(int, long) x.o\n   b.o\n");
  ASSERT_EQ(a->rows.size(), 3u);
  EXPECT_FALSE(a->rows[1].func_file);
  EXPECT_EQ(show(build_rootlist1(CrossRefIndex(a->rows))), "a.o(f)");
  EXPECT_EQ(show(build_rootlist2(CrossRefIndex(a->rows)).model), "a.o(a.o(f)) b.o(a.o(f))");
  EXPECT_EQ(count_table(CrossRefIndex(a->rows)).size(), 2u);
  // A line that names an object file for an undefined symbol has neither member nor defining file.
  EXPECT_EQ(analyse("   x.o y.o z.o\nf  a.o\n")->rows.size(), 2u);
}

TEST(CountTable, OrdersGroupsByFileThenDefiningFileAndSymbolsByCount) {
  auto a = analyse(
      "zz  lib/q.a(a.o)\n"
      "    lib/q.a(b.o)\n"
      "aa  lib/q.a(c.o)\n"
      "mm  lib/q.a(d.o)\n"
      "    lib/q.a(e.o)\n"
      "    app.o\n"
      "bb  app.o\n");
  CrossRefIndex index(a->rows);
  std::vector<CountEntry> entries = count_table(index);
  std::vector<CountRow> table = count_rows(index, entries);
  EXPECT_EQ(table, (std::vector<CountRow>{{"app.o", "app.o", "bb", 1},
                                          {"app.o", "q.a", "mm", 1},
                                          {"lib/q.a", "q.a", "mm", 2},
                                          {"lib/q.a", "q.a", "zz", 2},
                                          {"lib/q.a", "q.a", "aa", 1}}));
  EXPECT_EQ(render_count_table(index, entries), render_count_table(table));
  EXPECT_EQ(render_count_table(table),
            "file     func_file  func\n"
            "app.o    app.o      bb    1\n"
            "         q.a        mm    1\n"
            "lib/q.a  q.a        mm    2\n"
            "                    zz    2\n"
            "                    aa    1\n"
            "counted: func, type: int64");
}

TEST(CountTable, AlignsColumnsByCharactersNotBytes) {
  std::vector<CountRow> table{{"库.a", "库.a", "函数", 12}, {"b.a", "b.a", "f", 3}};
  EXPECT_EQ(render_count_table(table),
            "file  func_file  func\n"
            "库.a   库.a        函数    12\n"
            "b.a   b.a        f      3\n"
            "counted: func, type: int64");
  EXPECT_EQ(render_count_table({}), "file  func_file  func\ncounted: func, type: int64");
}

}  // namespace
}  // namespace mapfile
