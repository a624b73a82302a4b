#include "mapfile/xref/count_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <vector>

namespace mapfile {
namespace {

// Width of a text in characters (code points), for column alignment: its bytes less the UTF-8
// continuation bytes (10xxxxxx), counted eight at a time.
std::size_t text_width(std::string_view text) {
  constexpr std::uint64_t highs = 0x8080808080808080ull, ones = 0x0101010101010101ull;
  std::size_t continuations = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // A byte's top bit set and the bit below it clear: 1 in that byte, summed by the multiply.
    const std::uint64_t marks = (w & ~(w << 1) & highs) >> 7;
    continuations += static_cast<std::size_t>((marks * ones) >> 56);
  }
  for (; i < text.size(); ++i) continuations += (text[i] & 0xC0) == 0x80;
  return text.size() - continuations;
}

std::string_view digits_of(std::int64_t count, char (&buffer)[24]) {
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, count);
  return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

// Parts are handed on once they reach this size.
constexpr std::size_t part_size = 1 << 20;

// A cell's text with its width in characters.
struct Cell {
  std::string_view text;
  std::size_t width;
};

// The rendering over any table whose line `i` gives its cells through `cells(i)`, which returns
// (file, func_file, func, count) as Cells and the count; each part goes to `write`.
template <class Cells>
void render(std::size_t lines, Cells cells,
            const std::function<bool(std::string_view part)>& write) {
  constexpr std::string_view gap = "  ";
  std::size_t file_width = text_width("file");
  std::size_t func_file_width = text_width("func_file");
  std::size_t func_width = text_width("func");
  std::size_t count_width = 1;
  std::size_t longest = 0;  // bytes of the longest line
  char digits[24];
  for (std::size_t i = 0; i < lines; ++i) {
    auto [file, func_file, func, count] = cells(i);
    file_width = std::max(file_width, file.width);
    func_file_width = std::max(func_file_width, func_file.width);
    func_width = std::max(func_width, func.width);
    count_width = std::max(count_width, digits_of(count, digits).size());
    longest = std::max(longest, file.text.size() + func_file.text.size() + func.text.size());
  }
  longest += file_width + func_file_width + func_width + count_width + 3 * gap.size() + 1;

  // Lines are laid out in a buffer of their own and handed on part by part.
  std::vector<char> buffer(part_size + std::max<std::size_t>(longest, 64));
  char* out = buffer.data();
  auto put = [&](std::string_view text) {
    if (text.empty()) return;  // an empty cell may have no data to copy from
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  auto pad = [&](std::size_t n) {
    std::memset(out, ' ', n);
    out += n;
  };
  auto put_padded = [&](Cell cell, std::size_t width) {
    put(cell.text);
    pad(width - std::min(width, cell.width));
  };
  put_padded({"file", text_width("file")}, file_width);
  put(gap);
  put_padded({"func_file", text_width("func_file")}, func_file_width);
  put(gap);
  put("func\n");
  std::string_view previous_file, previous_func_file;
  for (std::size_t i = 0; i < lines; ++i) {
    auto [file, func_file, func, count] = cells(i);
    const bool new_file = i == 0 || file.text != previous_file;
    const bool new_func_file = new_file || func_file.text != previous_func_file;
    previous_file = file.text;
    previous_func_file = func_file.text;
    put_padded(new_file ? file : Cell{}, file_width);
    put(gap);
    put_padded(new_func_file ? func_file : Cell{}, func_file_width);
    put(gap);
    put_padded(func, func_width);
    put(gap);
    std::string_view count_digits = digits_of(count, digits);
    pad(count_width - count_digits.size());
    put(count_digits);
    put("\n");
    if (static_cast<std::size_t>(out - buffer.data()) >= part_size) {
      if (!write(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data()))))
        return;
      out = buffer.data();
    }
  }
  put("counted: func, type: int64");
  write(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
}

std::string whole(const std::function<void(const std::function<bool(std::string_view)>&)>& make) {
  std::string text;
  make([&](std::string_view part) {
    text += part;
    return true;
  });
  return text;
}

}  // namespace

std::vector<CountEntry> count_table(const CrossRefIndex& index) {
  using Row = CrossRefIndex::Row;
  const std::vector<Row>& rows = index.rows();
  const std::vector<CrossRefIndex::Rank>& sorted = index.by_named_file();
  auto same = [&](std::size_t a, std::size_t b) {
    const Row& x = rows[sorted[a]];
    const Row& y = rows[sorted[b]];
    return x.file == y.file && x.func_file == y.func_file && x.func == y.func;
  };
  std::size_t entries = sorted.empty() ? 0 : 1;
  for (std::size_t i = 1; i < sorted.size(); ++i) entries += !same(i - 1, i);

  std::vector<CountEntry> table;
  table.reserve(entries);
  std::size_t i = 0;
  while (i < sorted.size()) {
    // One group: the rows of one (file, func_file).
    const Row& first = rows[sorted[i]];
    std::size_t group_start = table.size();
    while (i < sorted.size() && rows[sorted[i]].file == first.file &&
           rows[sorted[i]].func_file == first.func_file) {
      std::size_t run_end = i + 1;
      while (run_end < sorted.size() && same(i, run_end)) ++run_end;
      table.push_back({first.file, first.func_file, rows[sorted[i]].func,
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

void render_count_table(const CrossRefIndex& index, const std::vector<CountEntry>& table,
                        const std::function<bool(std::string_view part)>& write) {
  // A symbol stands on several lines, and a file on many: each text's width is found once.
  constexpr std::size_t unknown = ~std::size_t(0);
  std::vector<std::size_t> file_widths, func_file_widths, func_widths;
  for (const CountEntry& e : table) {
    file_widths.resize(std::max<std::size_t>(file_widths.size(), e.file + 1), unknown);
    func_file_widths.resize(std::max<std::size_t>(func_file_widths.size(), e.func_file + 1),
                            unknown);
    func_widths.resize(std::max<std::size_t>(func_widths.size(), e.func + 1), unknown);
  }
  auto cell = [](std::vector<std::size_t>& widths, CrossRefIndex::Rank rank,
                 std::string_view text) {
    if (widths[rank] == unknown) widths[rank] = text_width(text);
    return Cell{text, widths[rank]};
  };
  render(
      table.size(),
      [&](std::size_t i) {
        const CountEntry& e = table[i];
        return std::tuple(cell(file_widths, e.file, index.file(e.file)),
                          cell(func_file_widths, e.func_file, index.func_file(e.func_file)),
                          cell(func_widths, e.func, index.func(e.func)), e.count);
      },
      write);
}

std::string render_count_table(const CrossRefIndex& index, const std::vector<CountEntry>& table) {
  return whole([&](const auto& write) { render_count_table(index, table, write); });
}

std::string render_count_table(const std::vector<CountRow>& rows) {
  return whole([&](const auto& write) {
    render(
        rows.size(),
        [&](std::size_t i) {
          const CountRow& r = rows[i];
          return std::tuple(Cell{r.file, text_width(r.file)},
                            Cell{r.func_file, text_width(r.func_file)},
                            Cell{r.func, text_width(r.func)}, r.count);
        },
        write);
  });
}

}  // namespace mapfile
