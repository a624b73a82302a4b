/*
 * Counts how often each symbol occurs per pair of naming and defining file, and prints the result
 * as aligned text. Counting sorts pointers to the rows so that equal keys become neighbours, then
 * measures the length of each run. Rendering relies on that order: it compares each row only with
 * the one before to decide which file names to leave blank.
 */
#include "mapfile/count_table.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <tuple>

namespace mapfile {
namespace {

// Width of a text in characters (code points), for column alignment.
std::size_t text_width(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é", two bytes long,
  // counts as 1.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  // The `min` keeps the unsigned subtraction from wrapping when the text is wider than the column.
  out.append(width - std::min(width, text_width(text)), ' ');
}

}  // namespace

std::vector<CountRow> count_table(const std::vector<CrossRefRow>& rows) {
  std::vector<const CrossRefRow*> counted;
  counted.reserve(rows.size());
  for (const CrossRefRow& row : rows)
    if (row.func_file) counted.push_back(&row);
  // Only rows with a `func_file` were kept, so the comparison may dereference it.
  std::sort(counted.begin(), counted.end(), [](const CrossRefRow* a, const CrossRefRow* b) {
    return std::tie(a->file, *a->func_file, a->func) < std::tie(b->file, *b->func_file, b->func);
  });

  std::vector<CountRow> table;
  std::size_t i = 0;
  while (i < counted.size()) {
    // One group: the rows of one (file, func_file).
    std::size_t group_end = i;
    const CrossRefRow& first = *counted[i];
    while (group_end < counted.size() && counted[group_end]->file == first.file &&
           *counted[group_end]->func_file == *first.func_file)
      ++group_end;
    // Marks where this group's rows begin in `table`, so that the sort by count leaves earlier
    // groups alone.
    std::size_t group_start = table.size();
    while (i < group_end) {
      std::size_t run_end = i;
      while (run_end < group_end && counted[run_end]->func == counted[i]->func) ++run_end;
      // The run covers [i, run_end): from i = 4 to run_end = 7 the count is 3.
      table.push_back({first.file, *first.func_file, counted[i]->func,
                       static_cast<std::int64_t>(run_end - i)});
      i = run_end;
    }
    // Within the group the names are ascending already; a stable sort by count keeps that order
    // among equal counts.
    std::stable_sort(table.begin() + static_cast<std::ptrdiff_t>(group_start), table.end(),
                     [](const CountRow& a, const CountRow& b) { return a.count > b.count; });
  }
  return table;
}

std::string render_count_table(const std::vector<CountRow>& rows) {
  constexpr std::string_view gap = "  ";
  std::size_t file_width = text_width("file");
  std::size_t func_file_width = text_width("func_file");
  std::size_t func_width = text_width("func");
  std::size_t count_width = 1;
  for (const CountRow& row : rows) {
    file_width = std::max(file_width, text_width(row.file));
    func_file_width = std::max(func_file_width, text_width(row.func_file));
    func_width = std::max(func_width, text_width(row.func));
    count_width = std::max(count_width, std::to_string(row.count).size());
  }

  std::string out;
  append_padded(out, "file", file_width);
  out += gap;
  append_padded(out, "func_file", func_file_width);
  out += gap;
  out += "func\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CountRow& row = rows[i];
    const bool new_file = i == 0 || rows[i - 1].file != row.file;
    // A new file also forces the defining file to be shown, even when it equals the one on the
    // line above.
    const bool new_func_file = new_file || rows[i - 1].func_file != row.func_file;
    append_padded(out, new_file ? std::string_view(row.file) : std::string_view(), file_width);
    out += gap;
    append_padded(out, new_func_file ? std::string_view(row.func_file) : std::string_view(),
                  func_file_width);
    out += gap;
    append_padded(out, row.func, func_width);
    out += gap;
    std::string count = std::to_string(row.count);
    // Digits take one byte each, and `count_width` is at least the longest count, so this cannot
    // wrap.
    out.append(count_width - count.size(), ' ');
    out += count;
    out += '\n';
  }
  out += "counted: func, type: int64";
  return out;
}

}  // namespace mapfile
