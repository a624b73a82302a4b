#pragma once
// The count table of the cross-reference analysis (map_file_parse.txt): how many lines of the table
// name each symbol, per named file and defining file.

#include <cstdint>
#include <string>
#include <vector>

#include "mapfile/cross_ref_data_set.h"

namespace mapfile {

struct CountRow {
  std::string file;       // the path a line names
  std::string func_file;  // the defining file of the symbol
  std::string func;
  std::int64_t count = 0;  // lines that name `func` for this (file, func_file)

  bool operator==(const CountRow&) const = default;
};

// One row per (file, func_file, func) of the rows that have a func_file. Groups (file, func_file) in
// ascending order; in a group the symbols by descending count, equal counts by ascending name.
std::vector<CountRow> count_table(const std::vector<CrossRefRow>& rows);

// The table as text: a heading line "file  func_file  func", the rows in left-aligned columns with
// the count right-aligned after them, a file shown only on the first of its lines and a func_file
// only on the first of its lines within a file, and a closing line "counted: func, type: int64"
// without a line end.
std::string render_count_table(const std::vector<CountRow>& rows);

}  // namespace mapfile
