#include "mapfile/xref/cross_ref_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "mapfile/reader/path_rules.h"

namespace mapfile {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One field of a line: [from, to) of the line (a quoted field without its marks, doubled marks
// still doubled), and where the next field is looked for.
struct FieldSpan {
  std::size_t from, to, next;
  bool quoted;
};

// The field of `line` at or after `i`; none when only blanks and tabs are left.
//
// A field that starts with a quotation mark runs to the next single one, and a doubled one inside
// stands for one: a symbol or path that holds blanks is written that way.
std::optional<FieldSpan> next_field(std::string_view line, std::size_t i) {
  // ld pads the symbol column with dozens of blanks: they are passed eight at a time.
  constexpr std::uint64_t blanks = 0x2020202020202020ull;
  for (std::uint64_t word; i + 8 <= line.size(); i += 8) {
    std::memcpy(&word, line.data() + i, 8);
    if (word != blanks) break;
  }
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i >= line.size()) return std::nullopt;
  if (line[i] != '"') {
    const std::size_t from = i;
    // Paths are long: eight bytes at a time while none of them is a blank or a tab.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (std::uint64_t word; i + 8 <= line.size(); i += 8) {
      std::memcpy(&word, line.data() + i, 8);
      const std::uint64_t b = word ^ (ones * ' '), t = word ^ (ones * '\t');
      if (((b - ones) & ~b & highs) | ((t - ones) & ~t & highs)) break;  // a byte is 0: found
    }
    while (i < line.size() && !is_blank(line[i])) ++i;
    return FieldSpan{from, i, i, false};
  }
  const std::size_t from = ++i;
  while (i < line.size()) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        i += 2;
        continue;
      }
      break;
    }
    ++i;
  }
  return FieldSpan{from, i, i < line.size() ? i + 1 : i, true};  // past the closing mark
}

// Calls `on_record(line_number, fields)` for each line of `text` that holds anything besides blanks
// and tabs; `fields` holds its first `max_fields` fields. `on_record` returns false to stop.
//
// The doubled quotation marks of a quoted field are undone in `text` itself, so every field stays
// a view of it; a text without them is only read.
template <std::size_t max_fields, class OnRecord>
void for_each_record(std::string& text, OnRecord on_record) {
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    char* line = text.data() + start;
    const std::string_view view(line, end - start);
    start = end + 1;
    ++line_number;

    std::string_view fields[max_fields];
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < max_fields) {
      std::optional<FieldSpan> field = next_field(view, i);
      if (!field) break;
      i = field->next;
      std::size_t to = field->to;
      if (field->quoted) {
        // Only a doubled mark moves characters; a field without one is read as it stands, not
        // written to.
        std::size_t out = field->from;
        for (std::size_t k = field->from; k < field->to; ++k, ++out) {
          if (out != k) line[out] = line[k];
          if (line[k] == '"') ++k;  // the first of a doubled pair stands for both
        }
        to = out;
      }
      fields[count++] = std::string_view(line + field->from, to - field->from);
    }
    if (count == 0) continue;
    if (!on_record(line_number, std::span<const std::string_view>(fields, count))) return;
  }
}

}  // namespace

std::size_t line_count(std::string_view text) {
  // memchr() runs over a line in a few steps; counting byte by byte costs several times more.
  std::size_t lines = 0;
  for (const char *p = text.data(), *end = p + text.size(); p < end; ++lines) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    p = lf ? static_cast<const char*>(lf) + 1 : end;
  }
  return lines;
}

std::size_t record_fields(std::string_view line, std::size_t at_most) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (count < at_most) {
    std::optional<FieldSpan> field = next_field(line, i);
    if (!field) break;
    i = field->next;
    ++count;
  }
  return count;
}

std::vector<SymbolDefinition> read_symbol_definitions(std::string& func_text) {
  std::vector<SymbolDefinition> definitions;
  definitions.reserve(line_count(func_text));
  for_each_record<2>(func_text, [&](std::size_t, std::span<const std::string_view> fields) {
    SymbolDefinition d;
    d.func = fields[0];
    if (fields.size() > 1) d.file_full = fields[1];
    d.file = module_name(d.file_full);
    definitions.push_back(std::move(d));
    return true;
  });
  return definitions;
}

std::size_t for_each_cross_ref_row(std::string& tmp_text,
                                   const std::function<void(const CrossRefRow&)>& on_row) {
  std::size_t line_without_file = 0;
  for_each_record<3>(tmp_text, [&](std::size_t line, std::span<const std::string_view> fields) {
    if (fields.size() < 2) {
      line_without_file = line;
      return false;
    }
    CrossRefRow row;
    row.func = fields[0];
    row.file = fields[1];
    if (fields.size() > 2) row.other = fields[2];
    on_row(row);
    return true;
  });
  return line_without_file;
}

ReadBackRows read_cross_ref_rows(std::string& tmp_text) {
  ReadBackRows out;
  out.line_without_file =
      for_each_cross_ref_row(tmp_text, [&](const CrossRefRow& row) { out.rows.push_back(row); });
  return out;
}

DefiningFiles defining_files_of(const std::vector<SymbolDefinition>& symbol_definitions) {
  DefiningFiles defining_files;
  defining_files.reserve(symbol_definitions.size());
  // Each defining file once, in file order: a demangled constructor or an inline function has
  // several defining lines, mostly in one file.
  for (const SymbolDefinition& d : symbol_definitions) {
    std::string& files = defining_files[d.func];
    if (files.empty()) {
      files = d.file;
      continue;
    }
    bool named = false;
    for (std::size_t from = 0; from <= files.size() && !named;) {
      std::size_t comma = files.find(", ", from);
      std::size_t to = comma == std::string::npos ? files.size() : comma;
      named = std::string_view(files).substr(from, to - from) == d.file;
      from = comma == std::string::npos ? files.size() + 1 : comma + 2;
    }
    if (!named) (files += ", ") += d.file;
  }
  return defining_files;
}

bool RowCompleter::complete(CrossRefRow& row) {
  row.afile = base_name(row.file, map_path_style);
  // The rows of one symbol stand together: the look-up is made once for them all.
  if (!looked_up_ || row.func != func_) {
    auto found = defining_files_.find(row.func);
    func_file_ = found == defining_files_.end() ? std::nullopt
                                                : std::optional<std::string_view>(found->second);
    func_ = row.func;
    looked_up_ = true;
  }
  row.func_file = func_file_;
  return row.other || row.func_file;
}

DefiningFiles complete_rows(std::vector<CrossRefRow>& rows,
                            const std::vector<SymbolDefinition>& symbol_definitions) {
  DefiningFiles defining_files = defining_files_of(symbol_definitions);
  RowCompleter completer(defining_files);
  std::erase_if(rows, [&](CrossRefRow& row) { return !completer.complete(row); });
  return defining_files;
}

}  // namespace mapfile
