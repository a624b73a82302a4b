#include "mapfile/report/page_templates.h"

#include "mapfile/report/report_html.h"

namespace mapfile {

// Blanks at line ends are part of the templates: the third and fourth lines of html_head end with
// one and two blanks, "body { " with one, and html_body starts with a line of two blanks.
const std::string_view html_head =
    "\n"
    "<html>\n"
    "  <head><title>Memory usage report</title> \n"
    "   <link rel=\"stylesheet\" type=\"text/css\" href=\"df_style.css\"/>  \n"
    "   <style type=\"text/css\">\n"
    "    body { \n"
    "      font-family: \"Microsoft YaHei\"\n"
    "    }\n"
    "   </style>\n"
    "  </head>\n"
    "  <body>\n";

const std::string_view html_body =
    "  \n"
    "    <table width=\"100%\" align=\"center\">\n"
    "    <tr>\n"
    "    <td width=\"100%\" style=\"vertical-align:top; float:left; margin:0px; padding: 0px;\">\n"
    "    <font face=Verdana>{table1}</font>\n"
    "    </td>\n"
    "    <td width=\"0%\" style=\"vertical-align:top; float:right; margin:0px; padding: 0px;\">\n"
    "    <font face=Verdana>{table2}</font>\n"
    "    </td>\n"
    "    </tr>\n"
    "    </table>\n";

const std::string_view html_footer =
    "\n"
    "    </body>\n"
    "</html>\n";

std::string fill_page(std::string_view table1, std::string_view table2) {
  static constexpr std::string_view placeholder1 = "{table1}", placeholder2 = "{table2}";
  const std::size_t at1 = html_body.find(placeholder1);
  const std::size_t at2 = html_body.find(placeholder2);
  const std::size_t after1 = at1 + placeholder1.size();
  const std::size_t after2 = at2 + placeholder2.size();

  std::string page;
  page.reserve(html_head.size() + html_body.size() + html_footer.size() + table1.size() +
               table2.size());
  page += html_head;
  page += html_body.substr(0, at1);
  page += table1;
  page += html_body.substr(after1, at2 - after1);
  page += table2;
  page += html_body.substr(after2);
  page += html_footer;
  return page;
}

std::string notice_page(std::string_view file_name) {
  std::string notice = "parsing ";
  append_html_escaped(notice, file_name);
  notice += " ...";
  return fill_page(notice, "");
}

std::string failure_page(std::string_view file_name, std::string_view reason) {
  std::string text = "could not make the report of ";
  append_html_escaped(text, file_name);
  text += ": ";
  append_html_escaped(text, reason);
  return fill_page(text, "");
}

namespace {

// The table's HTML with its opening tag given the view's background colour and no cell spacing.
std::string styled_table(const ReportTable& table) {
  // Cell texts are escaped, so only the table's own opening tag holds "<table ".
  static constexpr std::string_view tag = "<table ";
  static constexpr std::string_view styled_tag = "<table bgcolor=\"#F7F9FB\" cellspacing=\"0\" ";
  const std::string html = render_html(table);
  std::string styled;
  styled.reserve(html.size() + styled_tag.size());
  std::size_t from = 0;
  for (std::size_t at; (at = html.find(tag, from)) != std::string::npos; from = at + tag.size()) {
    styled.append(html, from, at - from);
    styled += styled_tag;
  }
  styled.append(html, from);
  return styled;
}

}  // namespace

std::string report_page(const ReportTable& table) { return fill_page(styled_table(table), ""); }

std::string unwritten_report_page(std::string_view file_name, std::string_view reason,
                                  const ReportTable& table) {
  std::string text = "the report of ";
  append_html_escaped(text, file_name);
  text += " is shown, but its files were not written: ";
  append_html_escaped(text, reason);
  text += "<br>\n";
  text += styled_table(table);
  return fill_page(text, "");
}

}  // namespace mapfile
