#include "mapfile/xref/count_table.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace mapfile {
namespace {

// Width of a text in characters (code points), for column alignment.
std::size_t text_width(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  out.append(width - std::min(width, text_width(text)), ' ');
}

// The rendering over any table whose line `i` gives its cells through `cells(i)`, which returns
// (file, func_file, func, count).
template <class Cells>
std::string render(std::size_t lines, Cells cells) {
  constexpr std::string_view gap = "  ";
  std::size_t file_width = text_width("file");
  std::size_t func_file_width = text_width("func_file");
  std::size_t func_width = text_width("func");
  std::size_t count_width = 1;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    auto [file, func_file, func, count] = cells(i);
    file_width = std::max(file_width, text_width(file));
    func_file_width = std::max(func_file_width, text_width(func_file));
    func_width = std::max(func_width, text_width(func));
    count_width = std::max(count_width, std::to_string(count).size());
    bytes += file.size() + func_file.size() + func.size();
  }

  std::string out;
  out.reserve(bytes + lines * (file_width + func_file_width + func_width + count_width + 8) + 64);
  append_padded(out, "file", file_width);
  out += gap;
  append_padded(out, "func_file", func_file_width);
  out += gap;
  out += "func\n";
  std::string_view previous_file, previous_func_file;
  for (std::size_t i = 0; i < lines; ++i) {
    auto [file, func_file, func, count] = cells(i);
    const bool new_file = i == 0 || file != previous_file;
    const bool new_func_file = new_file || func_file != previous_func_file;
    previous_file = file;
    previous_func_file = func_file;
    append_padded(out, new_file ? file : std::string_view(), file_width);
    out += gap;
    append_padded(out, new_func_file ? func_file : std::string_view(), func_file_width);
    out += gap;
    append_padded(out, func, func_width);
    out += gap;
    std::string digits = std::to_string(count);
    out.append(count_width - digits.size(), ' ');
    out += digits;
    out += '\n';
  }
  out += "counted: func, type: int64";
  return out;
}

}  // namespace

std::vector<CountEntry> count_table(const CrossRefIndex& index) {
  using Row = CrossRefIndex::Row;
  std::vector<const Row*> sorted;
  sorted.reserve(index.rows().size());
  for (const Row& row : index.rows()) sorted.push_back(&row);
  std::sort(sorted.begin(), sorted.end(), [](const Row* a, const Row* b) {
    return std::tie(a->file, a->func_file, a->func) < std::tie(b->file, b->func_file, b->func);
  });

  std::vector<CountEntry> table;
  std::size_t i = 0;
  while (i < sorted.size()) {
    // One group: the rows of one (file, func_file).
    const Row& first = *sorted[i];
    std::size_t group_start = table.size();
    while (i < sorted.size() && sorted[i]->file == first.file &&
           sorted[i]->func_file == first.func_file) {
      std::size_t run_end = i;
      while (run_end < sorted.size() && sorted[run_end]->file == first.file &&
             sorted[run_end]->func_file == first.func_file &&
             sorted[run_end]->func == sorted[i]->func)
        ++run_end;
      table.push_back({first.file, first.func_file, sorted[i]->func,
                       static_cast<std::int64_t>(run_end - i)});
      i = run_end;
    }
    // Within the group the names are ascending already; a stable sort by count keeps that order
    // among equal counts.
    std::stable_sort(table.begin() + static_cast<std::ptrdiff_t>(group_start), table.end(),
                     [](const CountEntry& a, const CountEntry& b) { return a.count > b.count; });
  }
  return table;
}

std::vector<CountRow> count_rows(const CrossRefIndex& index, const std::vector<CountEntry>& table) {
  std::vector<CountRow> rows;
  rows.reserve(table.size());
  for (const CountEntry& e : table)
    rows.push_back({std::string(index.file(e.file)), std::string(index.func_file(e.func_file)),
                    std::string(index.func(e.func)), e.count});
  return rows;
}

std::string render_count_table(const CrossRefIndex& index, const std::vector<CountEntry>& table) {
  return render(table.size(), [&](std::size_t i) {
    const CountEntry& e = table[i];
    return std::tuple(index.file(e.file), index.func_file(e.func_file), index.func(e.func), e.count);
  });
}

std::string render_count_table(const std::vector<CountRow>& rows) {
  return render(rows.size(), [&](std::size_t i) {
    const CountRow& r = rows[i];
    return std::tuple(std::string_view(r.file), std::string_view(r.func_file),
                      std::string_view(r.func), r.count);
  });
}

}  // namespace mapfile
