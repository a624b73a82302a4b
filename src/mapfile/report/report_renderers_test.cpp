// The three renderings of a report table: CSV exactly, HTML by structure, text by alignment.

#include <gtest/gtest.h>

#include <regex>

#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_html.h"
#include "mapfile/report/report_text.h"
#include "mapfile/reader/sections.h"

namespace mapfile {
namespace {

using N = std::uint64_t;
using S = std::string;

// An ofile-shaped table whose texts need quoting and escaping.
ReportTable awkward_table() {
  // One text for each special case: a comma, double quotes, markup characters and non-ASCII
  // letters. The FLASH total of 7 is not the sum of its rows, so a renderer that added them up
  // itself would fail.
  ReportTable t;
  t.column_names = {"module", "name", "FLASH", "RAM"};
  t.row_labels = {N{1}, N{2}, S("total"), S("limit")};
  t.cells = {
      {S("lib,a.a"), S("say \"hi\".o"), N{18446744073709551615u}, N{0}},
      {S("a<b>&c.o"), S("中文.o"), N{7}, N{12}},
      {S(), S(), N{7}, N{12}},
      {S(), S(), N{262144}, N{65536}},
  };
  return t;
}

// A comma or a double quote puts a field in quotes, and an inner quote is doubled. Markup
// characters, spaces alone and non-ASCII text do not.
TEST(RenderCsv, QuotesOnlyWhereNeededAndEndsEveryLine) {
  EXPECT_EQ(render_csv(awkward_table()),
            ",module,name,FLASH,RAM\n"
            "1,\"lib,a.a\",\"say \"\"hi\"\".o\",18446744073709551615,0\n"
            "2,a<b>&c.o,中文.o,7,12\n"
            "total,,,7,12\n"
            "limit,,,262144,65536\n");
  // A line feed and a carriage return must each force quotes on their own. The leading comma on
  // both lines is the empty label column.
  ReportTable line_end;
  line_end.column_names = {"a\nb"};
  line_end.row_labels = {S()};
  line_end.cells = {{S("x\ry")}};
  EXPECT_EQ(render_csv(line_end), ",\"a\nb\"\n,\"x\ry\"\n");
}

TEST(RenderHtml, HasAHeadRowAndOneBodyRowPerTableRowWithEscapedTexts) {
  const ReportTable table = awkward_table();
  const std::string html = render_html(table);

  // Opening tag: border 1 and a class list ending in "mystyle"; "<table " occurs only there.
  EXPECT_EQ(html.rfind("<table border=\"1\" class=\"", 0), 0u) << html;
  // The optional group accepts "mystyle" alone or after other classes and a space, but not as the
  // tail of a longer class name.
  EXPECT_TRUE(std::regex_search(html, std::regex(R"(^<table [^>]*class="([^"]* )?mystyle">)")));
  EXPECT_EQ(html.find("<table ", 1), std::string::npos);

  // Strip the whitespace between tags: the structure is what counts.
  const std::string compact = std::regex_replace(html, std::regex(R"(>\s+<)"), "><");
  EXPECT_NE(compact.find("<thead><tr style=\"text-align: right;\"><th></th><th>module</th>"
                         "<th>name</th><th>FLASH</th><th>RAM</th></tr></thead>"),
            std::string::npos)
      << compact;
  // In the cells `<`, `>` and `&` become entities while double quotes stay plain. The total and
  // limit rows belong to the body like the others.
  EXPECT_NE(compact.find("<tbody><tr><th>1</th><td>lib,a.a</td><td>say \"hi\".o</td>"
                         "<td>18446744073709551615</td><td>0</td></tr>"
                         "<tr><th>2</th><td>a&lt;b&gt;&amp;c.o</td><td>中文.o</td><td>7</td>"
                         "<td>12</td></tr>"
                         "<tr><th>total</th><td></td><td></td><td>7</td><td>12</td></tr>"
                         "<tr><th>limit</th><td></td><td></td><td>262144</td><td>65536</td></tr>"
                         "</tbody></table>"),
            std::string::npos)
      << compact;
}

// Each column is as wide as its widest cell or name, with two spaces between columns. Labels and
// texts align left, numbers right: FLASH is 20 wide for its longest number, RAM 5 for 65536.
TEST(RenderText, AlignsEveryColumnUnderItsName) {
  const std::string text = render_text(awkward_table());
  EXPECT_EQ(text,
            "       module    name                       FLASH    RAM\n"
            "1      lib,a.a   say \"hi\".o  18446744073709551615      0\n"
            "2      a<b>&c.o  中文.o                           7     12\n"
            "total                                           7     12\n"
            "limit                                      262144  65536\n");
}

// Uses a 1500-character name, 301 columns and 2000 rows, so a limit on cell width, line width or
// row count would show up.
TEST(RenderText, ShowsEveryRowWholeHoweverWide) {
  ReportTable wide;
  const std::string long_name(1500, 'x');
  wide.column_names = {"module"};
  for (int c = 0; c < 300; ++c) wide.column_names.push_back("R" + std::to_string(c));
  for (N r = 1; r <= 2000; ++r) {
    wide.row_labels.push_back(r);
    // Only the first row has the long name; the others must be padded to its width.
    std::vector<ReportCell> row{r == 1 ? long_name : S("m.o")};
    for (int c = 0; c < 300; ++c) row.push_back(N{123456});
    wide.cells.push_back(std::move(row));
  }
  const std::string text = render_text(wide);
  const auto lines = split_lines(text);
  // One head line plus 2000 rows, which puts row r at lines[r].
  ASSERT_EQ(lines.size(), 2001u);
  EXPECT_NE(lines[1].find(long_name), std::string_view::npos);
  for (std::string_view line : lines) {
    // The pieces keep their line feed, so the character before it is the last visible one. It must
    // not be a space, as padding after the last column would leave.
    EXPECT_EQ(line.back(), '\n');
    EXPECT_NE(line[line.size() - 2], ' ');
  }
  EXPECT_EQ(lines[2000].substr(0, 4), "2000");
}

}  // namespace
}  // namespace mapfile
