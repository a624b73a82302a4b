#pragma once
// What one cross-reference analysis produces: the defining lines and rows of the cross-reference
// table, and the data set that the cross-reference page shows.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/reader/records.h"
#include "mapfile/xref/text_store.h"
#include "mapfile/xref/tree_node.h"

namespace mapfile {

// One defining line of the cross-reference table: a symbol at the start of its line and its file.
struct SymbolDefinition {
  std::string func;       // the symbol
  std::string file_full;  // as written: "build/main.o" or "/sdk/libq.a(m1.o)"
  std::string file;       // its module name: "main.o", "libq.a"

  bool operator==(const SymbolDefinition&) const = default;
};

// One line of the cross-reference table, led by its symbol. A row views texts that others own: the
// read-back text of map_file_tmp, and the defining files that complete_rows() returns.
struct CrossRefRow {
  std::string_view func;
  std::string_view file;                  // the path the line names; an archive's path for a member
  std::optional<std::string_view> other;  // the member's file name; none for an object file alone
  std::string_view afile;                 // the base name of `file`
  // The module names of the defining lines of `func`, each once, in file order, joined by ", ";
  // none when the table has no defining line for `func`.
  std::optional<std::string_view> func_file;

  bool operator==(const CrossRefRow&) const = default;
};

// Everything the cross-reference page needs of one analysis. Built by the job alone and handed over
// whole; it is never changed afterwards.
//
// The tree labels and the texts of the symbol sizes view `texts`, which the data set shares with
// its copies: it lives as long as any of them.
struct CrossRefDataSet {
  std::string filename;  // the map file's name with its extension, without folder
  std::shared_ptr<const TextStore> texts;
  std::vector<SymbolDefinition> symbol_definitions;  // in file order
  std::vector<SymbolSizeView> text_symbol_sizes;
  std::vector<SymbolSizeView> first_symbol_sizes;
  // The base name that labels a first-level node of `rootlist2` to that file's full path; when
  // several paths share a base name, the one last in ascending order.
  std::map<std::string, std::string> dict_file;
  TreeModel rootlist1;  // defining file > symbol > member
  TreeModel rootlist2;  // named file > defining file > symbol > member
};

}  // namespace mapfile
