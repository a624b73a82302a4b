/*
 * Builds the CSV text of a report table in one string: numbers are appended as decimal digits,
 * while column names and text cells go through append_csv_field, which quotes them where needed.
 */
#include "mapfile/report/report_csv.h"

#include <string_view>

namespace mapfile {
namespace {

void append_cell_field(std::string& out, const ReportCell& cell) {
  if (const auto* number = std::get_if<std::uint64_t>(&cell))
    out += std::to_string(*number);
  else
    append_csv_field(out, std::get<std::string>(cell));
}

}  // namespace

void append_csv_field(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // The extra mark goes in before the character itself: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string render_csv(const ReportTable& table) {
  std::string out;
  out.reserve(64 + table.cells.size() * (table.column_names.size() + 1) * 16);
  // A comma before each name leaves the first field empty, above the row labels.
  for (const std::string& name : table.column_names) {
    out += ',';
    append_csv_field(out, name);
  }
  out += '\n';
  // Labels are read by row index, so row_labels must be at least as long as cells.
  for (std::size_t r = 0; r < table.cells.size(); ++r) {
    append_cell_field(out, table.row_labels[r]);
    for (const ReportCell& cell : table.cells[r]) {
      out += ',';
      append_cell_field(out, cell);
    }
    out += '\n';
  }
  return out;
}

}  // namespace mapfile
