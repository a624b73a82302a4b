/*
 * Renders a report table as aligned plain text. Header, labels and cells first become one grid of
 * strings, which also settles each column's alignment; then the columns are measured and the lines
 * padded to fit. Measuring needs the finished grid, because one long cell in the last row widens
 * its column for the lines above it too.
 */
#include "mapfile/report/report_text.h"

#include <algorithm>
#include <string_view>

namespace mapfile {
namespace {

std::string cell_text(const ReportCell& cell) {
  if (const auto* number = std::get_if<std::uint64_t>(&cell)) return std::to_string(*number);
  return std::get<std::string>(cell);
}

// Code points in UTF-8 text: every byte but the continuation bytes.
std::size_t width(std::string_view text) {
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

void append_padded(std::string& line, std::string_view text, std::size_t column_width,
                   bool right_aligned) {
  // The subtraction is unsigned, so column_width must be at least the text's width or the pad
  // wraps to a huge number. render_text ensures this by taking the maximum over the whole grid,
  // header included.
  std::size_t pad = column_width - width(text);
  if (right_aligned) line.append(pad, ' ');
  line += text;
  if (!right_aligned) line.append(pad, ' ');
}

}  // namespace

std::string render_text(const ReportTable& table) {
  const std::size_t n_rows = table.cells.size();
  const std::size_t n_columns = table.column_names.size();

  // Column 0 holds the row labels; column c + 1 the table's column c.
  std::vector<std::vector<std::string>> texts(n_rows + 1, std::vector<std::string>(n_columns + 1));
  // Starts true and can only fall: one text cell, even an empty one, turns its whole column left,
  // header included.
  std::vector<bool> right_aligned(n_columns + 1, true);
  for (std::size_t c = 0; c < n_columns; ++c) texts[0][c + 1] = table.column_names[c];
  for (std::size_t r = 0; r < n_rows; ++r) {
    texts[r + 1][0] = cell_text(table.row_labels[r]);
    if (!std::holds_alternative<std::uint64_t>(table.row_labels[r])) right_aligned[0] = false;
    for (std::size_t c = 0; c < n_columns; ++c) {
      const ReportCell& cell = table.cells[r][c];
      texts[r + 1][c + 1] = cell_text(cell);
      if (!std::holds_alternative<std::uint64_t>(cell)) right_aligned[c + 1] = false;
    }
  }
  // Labels read best at the left edge.
  right_aligned[0] = false;

  std::vector<std::size_t> widths(n_columns + 1, 0);
  for (const auto& row : texts)
    for (std::size_t c = 0; c <= n_columns; ++c) widths[c] = std::max(widths[c], width(row[c]));

  std::string out;
  std::string line;
  for (const auto& row : texts) {
    line.clear();
    for (std::size_t c = 0; c <= n_columns; ++c) {
      if (c > 0) line += "  ";
      append_padded(line, row[c], widths[c], right_aligned[c]);
    }
    // On a line of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the line
    // becomes empty.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace mapfile
