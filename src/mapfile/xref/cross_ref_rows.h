#pragma once
// Reading the intermediate files back, and completing the rows of the cross-reference table.
//
// Both files are read line by line: a line that holds anything besides blanks and tabs is one
// record, split at runs of blanks and tabs; its fields fill the record's fields in order, and fields
// beyond them are ignored. A field in quotation marks may hold blanks; a doubled quotation mark
// inside it stands for one, and is undone in the text itself (hence the texts are taken by
// reference: the fields view them). A text without doubled marks is only read.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mapfile/reader/text_hash.h"
#include "mapfile/xref/cross_ref_data_set.h"

namespace mapfile {

// The number of lines of `text`, a last line without LF included: what a list of its records is
// reserved for.
std::size_t line_count(std::string_view text);

// How many fields `line` (without its LF) gives when read back as above, counted up to `at_most`.
std::size_t record_fields(std::string_view line, std::size_t at_most);

// The definitions of map_file_func (fields: func, file_full), each with the module name of its
// file_full. A line of one field gives an empty file_full.
std::vector<SymbolDefinition> read_symbol_definitions(std::string& func_text);

struct ReadBackRows {
  std::vector<CrossRefRow> rows;  // func, file and other set, viewing the text; the rest not yet
  // 1-based line of map_file_tmp that holds a single field (a symbol without a file), or 0. Reading
  // stops there: such a row ends the analysis.
  std::size_t line_without_file = 0;
};

// The rows of map_file_tmp (fields: func, file, other), viewing `tmp_text`.
ReadBackRows read_cross_ref_rows(std::string& tmp_text);

// read_cross_ref_rows() a row at a time, so that the rows need not be held as a whole: calls
// `on_row` with each row in file order, up to the line that holds a single field. Returns that
// line (1-based), or 0.
std::size_t for_each_cross_ref_row(std::string& tmp_text,
                                   const std::function<void(const CrossRefRow&)>& on_row);

// The defining files of each symbol: the module names of its defining lines, each once, in file
// order, joined by ", " (one name when, as usual, all lines name one file); keyed by symbol.
// Completed rows view its texts.
using DefiningFiles = std::unordered_map<std::string_view, std::string, TextHash>;

// The defining files of `symbol_definitions`, whose funcs the keys view.
DefiningFiles defining_files_of(const std::vector<SymbolDefinition>& symbol_definitions);

// Completes rows one at a time, in file order.
class RowCompleter {
 public:
  explicit RowCompleter(const DefiningFiles& defining_files) : defining_files_(defining_files) {}
  // Sets afile and func_file of `row`; false when the row has neither other nor func_file, and so
  // takes no part.
  bool complete(CrossRefRow& row);

 private:
  const DefiningFiles& defining_files_;
  bool looked_up_ = false;
  std::string_view func_;
  std::optional<std::string_view> func_file_;
};

// Sets afile and func_file of every row, then drops the rows that have neither other nor func_file.
// The result owns the func_file texts and views the funcs of `symbol_definitions`; both must
// outlive the rows.
[[nodiscard]] DefiningFiles complete_rows(std::vector<CrossRefRow>& rows,
                                          const std::vector<SymbolDefinition>& symbol_definitions);

}  // namespace mapfile
