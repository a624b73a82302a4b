#pragma once
// The count table of the cross-reference analysis (map_file_parse.txt): how many lines of the table
// name each symbol, per named file and defining file.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/xref/cross_ref_index.h"

namespace mapfile {

// One line of the count table, as texts.
struct CountRow {
  std::string file;       // the path a line names
  std::string func_file;  // the defining file of the symbol
  std::string func;
  std::int64_t count = 0;  // lines that name `func` for this (file, func_file)

  bool operator==(const CountRow&) const = default;
};

// One line of the count table, as ranks of an index.
struct CountEntry {
  CrossRefIndex::Rank file, func_file, func;
  std::int64_t count;
};

// One entry per (file, func_file, func) of the indexed rows. Groups (file, func_file) in ascending
// order; in a group the symbols by descending count, equal counts by ascending name.
std::vector<CountEntry> count_table(const CrossRefIndex& index);

// The entries as texts.
std::vector<CountRow> count_rows(const CrossRefIndex& index, const std::vector<CountEntry>& table);

// The table as text: a heading line "file  func_file  func", the rows in left-aligned columns with
// the count right-aligned after them, a file shown only on the first of its lines and a func_file
// only on the first of its lines within a file, and a closing line "counted: func, type: int64"
// without a line end. Columns are as wide as their widest text, in characters.
std::string render_count_table(const CrossRefIndex& index, const std::vector<CountEntry>& table);
std::string render_count_table(const std::vector<CountRow>& rows);

// The same text in parts of about a megabyte, handed to `write` in order, so that the table of a
// large map need not be held whole; stops when `write` returns false.
void render_count_table(const CrossRefIndex& index, const std::vector<CountEntry>& table,
                        const std::function<bool(std::string_view part)>& write);

}  // namespace mapfile
