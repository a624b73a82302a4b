#include "mapfile/xref/cross_ref_split.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mapfile/reader/sections.h"
#include "mapfile/reader/whitespace.h"

namespace mapfile {
namespace {

// The fields of `line` counted up to three (three stands for "three or more"), and the first one.
struct FieldCount {
  std::size_t count = 0;
  std::string_view first;
};

// space_length_at() with the common ASCII case decided here: table lines are almost all ASCII.
std::size_t space_at(std::string_view line, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(line[i]);
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return space_length_at(line, i);
}

// Skips whole words of eight blanks: the symbol column is padded with dozens of them.
std::size_t skip_blank_words(std::string_view line, std::size_t i) {
  constexpr std::uint64_t blanks = 0x2020202020202020ull;
  std::uint64_t word;
  while (i + 8 <= line.size() && (std::memcpy(&word, line.data() + i, 8), word == blanks)) i += 8;
  return i;
}

FieldCount count_fields(std::string_view line) {
  FieldCount fields;
  std::size_t i = 0;
  while (i < line.size() && fields.count < 3) {
    i = skip_blank_words(line, i);
    while (i < line.size())
      if (std::size_t len = space_at(line, i))
        i += len;
      else
        break;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !space_at(line, i)) ++i;
    if (fields.count++ == 0) fields.first = line.substr(start, i - start);
  }
  return fields;
}

void append_blanking_parentheses(std::string& out, std::string_view text) {
  std::size_t at = out.size();
  out.append(text);
  // "(" is 0x28 and ")" is 0x29: setting the low bit tells both apart from every other byte, in a
  // loop without branches that the compiler can vectorise.
  for (char* p = out.data() + at, *end = out.data() + out.size(); p != end; ++p)
    *p = (*p | 1) == ')' ? ' ' : *p;
}

}  // namespace

Result<SplitContents> split_cross_ref_table(std::string_view map_text) {
  auto lines = cross_ref_table_lines(map_text);
  if (!lines) return lines.failure();
  SplitContents out;
  std::size_t table_bytes = 0;
  for (std::string_view line : *lines) table_bytes += line.size();
  out.tmp.reserve(table_bytes + table_bytes / 4);
  out.func.reserve(table_bytes / 2);
  std::string_view symbol;  // the current symbol: first field of the last defining line
  for (std::string_view line : *lines) {
    FieldCount fields = count_fields(line);
    if (fields.count == 2) {
      symbol = fields.first;
      out.func.append(line);
    } else {
      out.tmp.append(symbol);
    }
    append_blanking_parentheses(out.tmp, line);
  }
  return out;
}

Status get_contents(std::string_view map_text, const IntermediateFiles& files) {
  auto split = split_cross_ref_table(map_text);
  if (!split) return split.failure();
  if (auto written = write_text_file(files.tmp, split->tmp); !written) return written;
  return write_text_file(files.func, split->func);
}

}  // namespace mapfile
