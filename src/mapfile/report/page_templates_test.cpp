/*
 * Pins the HTML pages of a report job. The first test compares the three templates with literal
 * copies, and the second checks fill_page against a page put together by hand. The notice and
 * failure tests build their expected pages with fill_page itself, so they check just the inserted
 * text and its escaping. The last test renders a small table and looks at chosen parts of the
 * page.
 */
#include "mapfile/report/page_templates.h"

#include <gtest/gtest.h>

namespace mapfile {
namespace {

// The templates line by line, blanks at line ends written out: they are fixed byte for byte.
TEST(PageTemplates, AreExactlyTheFixedTexts) {
  EXPECT_EQ(html_head,
            "\n"
            "<html>\n"
            "  <head><title>Memory usage report</title>"
            " \n"
            "   <link rel=\"stylesheet\" type=\"text/css\" href=\"df_style.css\"/>"
            "  \n"
            "   <style type=\"text/css\">\n"
            "    body {"
            " \n"
            "      font-family: \"Microsoft YaHei\"\n"
            "    }\n"
            "   </style>\n"
            "  </head>\n"
            "  <body>\n");
  EXPECT_EQ(html_body,
            "  \n"
            "    <table width=\"100%\" align=\"center\">\n"
            "    <tr>\n"
            "    <td width=\"100%\" style=\"vertical-align:top; float:left; margin:0px; padding: "
            "0px;\">\n"
            "    <font face=Verdana>{table1}</font>\n"
            "    </td>\n"
            "    <td width=\"0%\" style=\"vertical-align:top; float:right; margin:0px; padding: "
            "0px;\">\n"
            "    <font face=Verdana>{table2}</font>\n"
            "    </td>\n"
            "    </tr>\n"
            "    </table>\n");
  EXPECT_EQ(html_footer, "\n    </body>\n</html>\n");
}

TEST(PageTemplates, FillSubstitutesOnceWithoutRescanning) {
  // Each inserted text holds the other one's placeholder, which must come out as plain text. A
  // second search after the first insertion would find "{table2}" inside "A {table2} B" and fill
  // the wrong place.
  const std::string page = fill_page("A {table2} B", "C {table1}");
  std::string body(html_body);
  body.replace(body.find("{table1}"), 8, "A {table2} B");
  // The body now holds "{table2}" twice, first inside the text just inserted. Starting the search
  // at the B that ends that text reaches the template's own placeholder. The 8 is the length of
  // either placeholder.
  body.replace(body.find("{table2}", body.find("B</font>")), 8, "C {table1}");
  EXPECT_EQ(page, std::string(html_head) + body + std::string(html_footer));
}

TEST(PageTemplates, NoticeNamesTheFileAsWritten) {
  EXPECT_EQ(notice_page("app.map"), fill_page("parsing app.map ...", ""));
  // Markup characters in a file name show as themselves instead of becoming markup.
  EXPECT_EQ(notice_page("a<b>&c.map"), fill_page("parsing a&lt;b&gt;&amp;c.map ...", ""));
}

// Angle brackets and ampersands turn into entities, while the quotation marks in the reason stay
// as they are.
TEST(PageTemplates, FailurePageSaysWhyWithMarkupEscaped) {
  EXPECT_EQ(failure_page("app.map", "app.map has no memory map"),
            fill_page("could not make the report of app.map: app.map has no memory map", ""));
  // A reason quotes map text and paths: whatever they hold shows as written.
  EXPECT_EQ(failure_page("a&b.map", "\"0x<g>\" is not a hexadecimal number"),
            fill_page("could not make the report of a&amp;b.map: \"0x&lt;g&gt;\" is not a "
                      "hexadecimal number",
                      ""));
}

TEST(PageTemplates, ReportPageStylesTheTablesOpeningTagOnly) {
  ReportTable table;
  table.column_names = {"module", "FLASH"};
  // One label for each row of cells: the number 1 for the module row, empty texts for total and
  // limit.
  table.row_labels = {std::uint64_t{1}, std::string(), std::string()};
  table.cells = {{std::string("<table x.o"), std::uint64_t{4}},
                 {std::string("total"), std::uint64_t{4}},
                 {std::string("limit"), std::uint64_t{16}}};
  const std::string page = report_page(table);
  const std::size_t at = page.find("<font face=Verdana><table ");
  ASSERT_NE(at, std::string::npos) << page;
  // The 19 characters skipped are the opening font tag, so the rest begins with the table's tag.
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(page.substr(at + 19).rfind(
                "<table bgcolor=\"#F7F9FB\" cellspacing=\"0\" border=\"1\" class=\"", 0),
            0u)
      << page;
  // The cell text is escaped, so the rewrite leaves it alone.
  EXPECT_NE(page.find("&lt;table x.o"), std::string::npos);
  // Two tables hold "<table ": the template's layout table and the report.
  std::size_t tables = 0;
  for (std::size_t i = page.find("<table "); i != std::string::npos;
       i = page.find("<table ", i + 1))
    ++tables;
  EXPECT_EQ(tables, 2u);
  EXPECT_EQ(page.rfind(std::string(html_head), 0), 0u);
  // The second font element is empty because report_page fills only the first placeholder.
  EXPECT_TRUE(
      page.ends_with("</table></font>\n    </td>\n    <td width=\"0%\" style=\"vertical-align:"
                     "top; float:right; margin:0px; padding: 0px;\">\n    <font "
                     "face=Verdana></font>\n    </td>\n    </tr>\n    </table>\n" +
                     std::string(html_footer)));
}

}  // namespace
}  // namespace mapfile
