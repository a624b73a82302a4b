/*
 * Works in two passes: the first finds each column's widest cell over all lines, since padding
 * even the first line depends on the last, and the second pads, joins and trims.
 */
#include "mapfile/output/text_columns.h"

#include <algorithm>
#include <string_view>

namespace mapfile {
namespace {

// Code points in UTF-8 text: every byte but the continuation bytes.
std::size_t width(std::string_view text) {
  // "é" is the bytes C3 A9; A9 is a continuation byte, so the width is 1.
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}  // namespace

std::string align_columns(const std::vector<std::vector<std::string>>& lines,
                          const std::vector<bool>& right_aligned) {
  std::vector<std::size_t> widths;
  for (const auto& line : lines) {
    if (line.size() > widths.size()) widths.resize(line.size(), 0);
    for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], width(line[c]));
  }
  std::string out;
  std::string text;
  for (const auto& line : lines) {
    text.clear();
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const std::string_view cell = c < line.size() ? std::string_view(line[c]) : "";
      // Never wraps below zero: the column's width is the maximum over these same cells.
      const std::size_t pad = widths[c] - width(cell);
      const bool right = c < right_aligned.size() && right_aligned[c];
      if (c > 0) text += "  ";
      if (right) text.append(pad, ' ');
      text += cell;
      if (!right) text.append(pad, ' ');
    }
    // For an all-blank line the search gives npos, and npos + 1 is 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text;
    out += '\n';
  }
  return out;
}

}  // namespace mapfile
