/*
 * Splits the cross-reference table of a map into two texts, then writes each to its own file. A
 * line with exactly two fields sets the current symbol and goes to both texts; other lines go to
 * `tmp` alone, with that symbol put in front. So "foo a.o" then " b.o" gives "foo a.o" and "foo
 * b.o" in `tmp`.
 */
#include "mapfile/cross_ref_split.h"

#include <algorithm>

#include "mapfile/sections.h"
#include "mapfile/whitespace.h"

namespace mapfile {
namespace {

// The fields of `line` counted up to three (three stands for "three or more"), and the first one.
struct FieldCount {
  std::size_t count = 0;
  std::string_view first;
};

FieldCount count_fields(std::string_view line) {
  FieldCount fields;
  std::size_t i = 0;
  // Stops at the third field, since callers only need to tell two from any other count. A blank
  // line gives zero.
  while (i < line.size() && fields.count < 3) {
    while (std::size_t len = space_length_at(line, i)) i += len;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !space_length_at(line, i)) ++i;
    if (fields.count++ == 0) fields.first = line.substr(start, i - start);
  }
  return fields;
}

void append_blanking_parentheses(std::string& out, std::string_view text) {
  std::size_t at = out.size();
  out.append(text);
  std::replace_if(
      out.begin() + static_cast<std::ptrdiff_t>(at), out.end(),
      [](char c) { return c == '(' || c == ')'; }, ' ');
}

}  // namespace

Result<SplitContents> split_cross_ref_table(std::string_view map_text) {
  auto lines = cross_ref_table_lines(map_text);
  if (!lines) return lines.failure();
  SplitContents out;
  std::string_view symbol;  // the current symbol: first field of the last defining line
  for (std::string_view line : *lines) {
    FieldCount fields = count_fields(line);
    if (fields.count == 2) {
      symbol = fields.first;
      out.func.append(line);
    } else {
      // Before the first two-field line the symbol is empty, so nothing is put in front.
      out.tmp.append(symbol);
    }
    append_blanking_parentheses(out.tmp, line);
  }
  return out;
}

Status get_contents(std::string_view map_text, const IntermediateFiles& files) {
  auto split = split_cross_ref_table(map_text);
  if (!split) return split.failure();
  // A failure here leaves `func` unwritten; a later failure leaves `tmp` already written.
  if (auto written = write_text_file(files.tmp, split->tmp); !written) return written;
  return write_text_file(files.func, split->func);
}

}  // namespace mapfile
