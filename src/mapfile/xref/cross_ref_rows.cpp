#include "mapfile/xref/cross_ref_rows.h"

#include <span>
#include <string>
#include <unordered_map>

#include "mapfile/reader/path_rules.h"

namespace mapfile {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Calls `on_record(line_number, fields)` for each line of `text` that holds anything besides blanks
// and tabs; `fields` holds its first `max_fields` fields. `on_record` returns false to stop.
//
// A field that starts with a quotation mark runs to the next single one, and a doubled one inside
// stands for one: a symbol or path that holds blanks is written that way. The doubled marks are
// undone in `text` itself, so every field stays a view of it; a text without them is only read.
template <std::size_t max_fields, class OnRecord>
void for_each_record(std::string& text, OnRecord on_record) {
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    char* line = text.data() + start;
    const std::size_t size = end - start;
    start = end + 1;
    ++line_number;

    std::string_view fields[max_fields];
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < max_fields) {
      while (i < size && is_blank(line[i])) ++i;
      if (i >= size) break;
      if (line[i] == '"') {
        // Only a doubled mark moves characters; a field without one is read as it stands.
        const std::size_t from = ++i;
        std::size_t to = std::string::npos;  // where the next character goes once one has moved
        while (i < size) {
          if (line[i] == '"') {
            if (i + 1 < size && line[i + 1] == '"') {
              if (to == std::string::npos) to = i;
              line[to++] = '"';
              i += 2;
              continue;
            }
            break;
          }
          if (to != std::string::npos) line[to] = line[i], ++to;
          ++i;
        }
        const std::size_t end = to == std::string::npos ? i : to;
        if (i < size) ++i;  // the closing mark
        fields[count++] = std::string_view(line + from, end - from);
        continue;
      }
      std::size_t field_start = i;
      while (i < size && !is_blank(line[i])) ++i;
      fields[count++] = std::string_view(line + field_start, i - field_start);
    }
    if (count == 0) continue;
    if (!on_record(line_number, std::span<const std::string_view>(fields, count))) return;
  }
}

}  // namespace

std::vector<SymbolDefinition> read_symbol_definitions(std::string& func_text) {
  std::vector<SymbolDefinition> definitions;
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

ReadBackRows read_cross_ref_rows(std::string& tmp_text) {
  ReadBackRows out;
  for_each_record<3>(tmp_text, [&](std::size_t line, std::span<const std::string_view> fields) {
    if (fields.size() < 2) {
      out.line_without_file = line;
      return false;
    }
    CrossRefRow row;
    row.func = fields[0];
    row.file = fields[1];
    if (fields.size() > 2) row.other = fields[2];
    out.rows.push_back(row);
    return true;
  });
  return out;
}

DefiningFiles complete_rows(std::vector<CrossRefRow>& rows,
                            const std::vector<SymbolDefinition>& symbol_definitions) {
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

  for (CrossRefRow& row : rows) {
    row.afile = base_name(row.file, map_path_style);
    if (auto found = defining_files.find(row.func); found != defining_files.end())
      row.func_file = found->second;
  }
  std::erase_if(rows, [](const CrossRefRow& row) { return !row.other && !row.func_file; });
  return defining_files;
}

}  // namespace mapfile
