#include "mapfile/xref/cross_ref_split.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "mapfile/reader/path_rules.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/reader/whitespace.h"
#include "mapfile/xref/cross_ref_rows.h"

namespace mapfile {
namespace {

// ld pads a symbol of up to 48 bytes with blanks to column 50 and writes the file there; a longer
// symbol is followed by one blank and the file. Columns count bytes of the UTF-8 text.
constexpr std::size_t file_column = 50;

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

constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full;

// 0x80 in each byte of `word` that is 0, and 0 in every other byte (no carry crosses a byte).
std::uint64_t zero_bytes(std::uint64_t word) { return ~(((word & lows) + lows) | word | lows); }

// Whether any byte of `word` is 0.
bool has_zero_byte(std::uint64_t word) { return ((word - ones) & ~word & ~lows) != 0; }

void append_blanking_parentheses(std::string& out, std::string_view text) {
  std::size_t at = out.size();
  out.append(text);
  // "(" is 0x28 and ")" is 0x29: with the low bit set both are 0x29, and no other byte is. Eight
  // bytes at a time: the bytes that were either become blanks.
  char* p = out.data() + at;
  char* const end = out.data() + out.size();
  for (std::uint64_t word; p + 8 <= end; p += 8) {
    std::memcpy(&word, p, 8);
    const std::uint64_t marks = zero_bytes((word | ones) ^ (ones * ')'));
    if (!marks) continue;
    const std::uint64_t bytes = (marks >> 7) * 0xFF;
    word = (word & ~bytes) | (ones * ' ' & bytes);
    std::memcpy(p, &word, 8);
  }
  for (; p != end; ++p) *p = (*p | 1) == ')' ? ' ' : *p;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view without_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

// Skips whole words of eight blanks backwards from `end`.
std::size_t skip_blank_words_back(std::string_view line, std::size_t end) {
  constexpr std::uint64_t blanks = 0x2020202020202020ull;
  std::uint64_t word;
  while (end >= 8 && (std::memcpy(&word, line.data() + end - 8, 8), word == blanks)) end -= 8;
  return end;
}

std::string_view trim_trailing_space(std::string_view text) {
  text = text.substr(0, skip_blank_words_back(text, text.size()));
  std::string_view trimmed = trim_space(text);
  return trimmed.empty() ? trimmed : text.substr(0, trimmed.data() + trimmed.size() - text.data());
}

// trim_space() that passes over the padding of an indented line eight blanks at a time.
std::string_view trim_line(std::string_view line) {
  return trim_space(line.substr(skip_blank_words(line, 0)));
}

// Whether `line`, split at runs of blanks and tabs as the intermediate files are read back, holds
// exactly `fields`.
bool splits_into(std::string_view line, std::initializer_list<std::string_view> fields) {
  std::size_t i = 0;
  for (std::string_view field : fields) {
    i = skip_blank_words(line, i);
    while (i < line.size() && is_blank(line[i])) ++i;
    if (line.substr(i, field.size()) != field) return false;
    i += field.size();
    if (i < line.size() && !is_blank(line[i])) return false;
  }
  while (i < line.size() && is_blank(line[i])) ++i;
  return i == line.size();
}

// Link-time optimisation: ld names the object that a plugin symbol came from "X.o (symbol from
// plugin)"; the file is X.o.
std::string_view without_plugin_note(std::string_view file) {
  constexpr std::string_view note = "(symbol from plugin)";
  if (file.ends_with(note)) return trim_space(file.substr(0, file.size() - note.size()));
  return file;
}

// The files that the table and the memory map name, for telling a file from the words of a
// demangled symbol that stand at or beyond the file column. Built on first use: a table of short
// symbols never needs it, and the memory map is read only when the table's own files do not
// settle a line.
class KnownFiles {
 public:
  KnownFiles(std::string_view map_text, const std::vector<std::string_view>& lines)
      : map_text_(map_text), lines_(lines) {}

  // The longest tail of `line` (without its LF) that starts at the file column or later, right
  // after a blank, and is a known file; its start, or npos.
  std::size_t longest_known_tail(std::string_view line) {
    if (line.size() <= file_column) return std::string_view::npos;
    if (!table_read_) read_table();
    std::size_t found = find_tail(line);
    if (found == std::string_view::npos && !memory_map_read_) {
      read_memory_map();
      found = find_tail(line);
    }
    return found;
  }

 private:
  std::size_t find_tail(std::string_view line) const {
    for (std::size_t i = file_column; i < line.size(); ++i) {
      if (line[i - 1] != ' ' || is_blank(line[i])) continue;
      if (files_.contains(trim_trailing_space(line.substr(i)))) return i;
    }
    return std::string_view::npos;
  }

  void read_table() {
    table_read_ = true;
    for (std::string_view raw : lines_) {
      std::string_view line = without_line_end(raw);
      if (line.empty()) continue;
      if (is_blank(line.front())) {
        if (std::string_view file = trim_line(line); !file.empty()) files_.insert(file);
      } else if (line.size() > file_column && line[file_column - 2] == ' ' &&
                 line[file_column - 1] == ' ') {
        // A symbol of at most 48 bytes: ld's padding leaves no doubt where the file starts.
        if (std::string_view file = trim_space(line.substr(file_column)); !file.empty())
          files_.insert(file);
      }
    }
  }

  void read_memory_map() {
    memory_map_read_ = true;
    auto memory_map = cut_section(map_text_, MarkerSection::memory_map);
    if (!memory_map || !*memory_map) return;
    auto entries = find_section_entries(**memory_map);
    if (!entries) return;  // the memory map's own faults are the report's to tell
    for (SectionEntry& e : *entries) modules_.push_back(std::move(e.module));
    for (const std::string& module : modules_) files_.insert(module);
  }

  std::string_view map_text_;
  const std::vector<std::string_view>& lines_;
  bool table_read_ = false;
  bool memory_map_read_ = false;
  std::vector<std::string> modules_;
  std::unordered_set<std::string_view> files_;
};

// A value that reads back as one field as it stands: no blank or tab, nothing the splitting pass
// blanks out, not empty, and no opening quotation mark.
bool plain(std::string_view value) {
  if (value.empty() || value.front() == '"') return false;
  // Eight bytes at a time while none is a blank, a tab or a parenthesis.
  std::size_t i = 0;
  for (std::uint64_t word; i + 8 <= value.size(); i += 8) {
    std::memcpy(&word, value.data() + i, 8);
    if (has_zero_byte(word ^ (ones * ' ')) || has_zero_byte(word ^ (ones * '\t')) ||
        has_zero_byte((word | ones) ^ (ones * ')')))
      return false;
  }
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (c == ' ' || c == '\t' || c == '(' || c == ')') return false;
  }
  return true;
}

bool plain_file(const ArchiveMember& file) {
  return plain(file.archive) && (!file.member || plain(*file.member));
}

// A value of a line written field by field: in quotation marks (doubled inside) when it holds a
// blank or a tab, starts with one, or is empty.
void append_field(std::string& out, std::string_view value) {
  if (!value.empty() && value.front() != '"' && value.find_first_of(" \t") == value.npos) {
    out.append(value);
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_fields(std::string& out, std::initializer_list<std::string_view> values) {
  bool first = true;
  for (std::string_view v : values) {
    if (!first) out += ' ';
    append_field(out, v);
    first = false;
  }
  out += '\n';
}

// One line of the table read as ld lays it out: its symbol (symbol lines) and its file, or neither
// when the layout does not tell them apart and the line is split by its fields instead.
struct LaidOutLine {
  bool symbol_line = false;
  std::string_view symbol;  // symbol lines only
  std::string_view file;    // empty: split by fields
  std::string_view written; // the file as the line writes it, before the plugin note is dropped
};

LaidOutLine lay_out(std::string_view line, bool have_symbol, KnownFiles& known) {
  LaidOutLine out;
  if (line.empty()) return out;
  if (is_blank(line.front())) {
    // A further file of the current symbol. Before any symbol the line stays as it is.
    if (!have_symbol) return out;
    out.written = trim_line(line);
    out.file = without_plugin_note(out.written);
    return out;
  }
  std::size_t tail = std::string_view::npos;
  if (line.size() > file_column && line[file_column - 2] == ' ' && line[file_column - 1] == ' ') {
    // Padded to the file column: the file is whatever stands there.
    tail = file_column;
    while (tail < line.size() && is_blank(line[tail])) ++tail;
    if (tail == line.size()) tail = std::string_view::npos;
  } else {
    tail = known.longest_known_tail(line);
    if (tail == std::string_view::npos && line.size() > file_column &&
        line[file_column - 1] == ' ' && !is_blank(line[file_column]))
      tail = file_column;  // a symbol of exactly 49 bytes and a file nobody else names
  }
  if (tail == std::string_view::npos) return out;
  out.symbol_line = true;
  out.symbol = trim_trailing_space(line.substr(0, tail));
  out.written = trim_space(line.substr(tail));
  out.file = without_plugin_note(out.written);
  if (out.symbol.empty() || out.file.empty()) return LaidOutLine{};
  return out;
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
  KnownFiles known(map_text, *lines);
  std::string_view symbol;  // the current symbol: that of the last symbol line
  bool have_symbol = false;
  bool symbol_plain = false;  // plain(symbol), known once for all the lines of a symbol
  std::size_t tmp_line = 0;
  for (std::string_view raw : *lines) {
    ++tmp_line;
    std::string_view line = without_line_end(raw);
    LaidOutLine laid_out = lay_out(line, have_symbol, known);
    if (laid_out.file.empty()) {
      // Split by its fields: a line of exactly two fields is a defining line; any other line (a
      // blank line, one field, three or more) is glued to the current symbol.
      FieldCount fields = count_fields(raw);
      const std::size_t at = out.tmp.size();
      if (fields.count == 2) {
        symbol = fields.first;
        symbol_plain = plain(symbol);
        have_symbol = true;
        out.func.append(raw);
      } else {
        out.tmp.append(symbol);
      }
      append_blanking_parentheses(out.tmp, raw);
      // Only a line split by its fields can read back as a single field: the lines below are
      // written as a plain symbol and file, or field by field, two fields at least.
      if (out.line_without_file == 0 &&
          record_fields(without_line_end(std::string_view(out.tmp).substr(at)), 2) == 1)
        out.line_without_file = tmp_line;
      continue;
    }
    if (laid_out.symbol_line) {
      symbol = laid_out.symbol;
      symbol_plain = plain(symbol);
      have_symbol = true;
    }
    ArchiveMember file = split_archive_member(laid_out.file);
    // As the line stands, it reads back whole: written as it is, as it always was.
    const bool as_written = symbol_plain && plain_file(file) &&
                            (laid_out.symbol_line ? splits_into(line, {symbol, laid_out.file})
                                                  : splits_into(line, {laid_out.file}));
    if (laid_out.symbol_line) {
      if (as_written)
        out.func.append(raw);
      else
        append_fields(out.func, {symbol, laid_out.file});
    }
    if (as_written) {
      if (!laid_out.symbol_line) out.tmp.append(symbol);
      append_blanking_parentheses(out.tmp, raw);
    } else if (file.member) {
      append_fields(out.tmp, {symbol, file.archive, *file.member});
    } else {
      append_fields(out.tmp, {symbol, file.archive});
    }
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
