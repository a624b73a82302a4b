/*
 * Renders a report table as one HTML table in a single string, in one pass from the head row
 * through the body rows. Names, labels and text cells go through the same escaping. The row labels
 * and the cells are separate lists read with one index, so both need an entry per row.
 */
#include "mapfile/report/report_html.h"

namespace mapfile {
namespace {

void append_cell(std::string& out, const ReportCell& cell) {
  if (const auto* number = std::get_if<std::uint64_t>(&cell))
    out += std::to_string(*number);
  else
    append_html_escaped(out, std::get<std::string>(cell));
}

}  // namespace

// Looks at each character once, so the ampersand of an entity just written is not escaped again.
// Quotes pass unchanged, which suits element content but not attribute values.
void append_html_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

std::string render_html(const ReportTable& table) {
  std::string out;
  // About 40 bytes per cell keeps appends from reallocating on big tables.
  out.reserve(256 + table.cells.size() * (table.column_names.size() + 1) * 40);
  out += "<table border=\"1\" class=\"mystyle\">\n";
  out += "  <thead>\n    <tr style=\"text-align: right;\">\n      <th></th>\n";
  for (const std::string& name : table.column_names) {
    out += "      <th>";
    append_html_escaped(out, name);
    out += "</th>\n";
  }
  out += "    </tr>\n  </thead>\n  <tbody>\n";
  for (std::size_t r = 0; r < table.cells.size(); ++r) {
    out += "    <tr>\n      <th>";
    append_cell(out, table.row_labels[r]);
    out += "</th>\n";
    for (const ReportCell& cell : table.cells[r]) {
      out += "      <td>";
      append_cell(out, cell);
      out += "</td>\n";
    }
    out += "    </tr>\n";
  }
  out += "  </tbody>\n</table>";
  return out;
}

}  // namespace mapfile
