#pragma once
// The splitting pass over the cross-reference table: every line of the table is filed behind the
// symbol it belongs to, so that each line can later be read back as one row (symbol, file, member).

#include <string>
#include <string_view>

#include "mapfile/xref/intermediate_files.h"
#include "mapfile/result.h"

namespace mapfile {

// The two texts of the splitting pass, with LF line ends.
struct SplitContents {
  // Every line after the table's header, each led by its symbol, with "(" and ")" turned into
  // blanks: "foo   /sdk/libq.a m1.o \n".
  std::string tmp;
  // The defining lines (exactly two fields), unchanged: "foo   /sdk/libq.a(m1.o)\n".
  std::string func;
  // The first line of `tmp` (1-based; one line for each line of the table) that reads back as a
  // symbol without a file (read_cross_ref_rows); 0 when there is none. Known here, while the table
  // is at hand, so that such a line can be told of without keeping the map text.
  std::size_t line_without_file = 0;
};

// Splits the table of `map_text`. A line of exactly two fields is a defining line and makes its first
// field the current symbol; every other line (a continuation line, a blank line, a line of three or
// more fields) is put behind the current symbol with nothing between them, the line's own leading
// blanks keeping them apart. The current symbol starts empty. Without a table both texts are empty.
Result<SplitContents> split_cross_ref_table(std::string_view map_text);

// The splitting pass with its output: creates files.tmp and files.func anew and writes the split
// table of `map_text` into them. The caller holds intermediate_files_mutex().
Status get_contents(std::string_view map_text, const IntermediateFiles& files);

}  // namespace mapfile
