/*
 * Builds two trees from cross-reference rows by sorting pointers to the rows and walking runs of
 * equal keys, one nested loop per tree level. The first tree goes from defining file to symbol to
 * members; the second puts the row's own file above these. Rows without a `func_file` are dropped
 * first, which is what lets the sorts and loops dereference it unchecked. The pointers and text
 * views refer to the caller's rows, which must stay unchanged during a build.
 */
#include "mapfile/cross_ref_trees.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace mapfile {
namespace {

// The rows that take part in the trees.
std::vector<const CrossRefRow*> rows_with_func_file(const std::vector<CrossRefRow>& rows) {
  std::vector<const CrossRefRow*> kept;
  kept.reserve(rows.size());
  for (const CrossRefRow& row : rows)
    if (row.func_file) kept.push_back(&row);
  return kept;
}

// Appends one leaf per distinct text of `members`, ascending.
void add_member_leaves(std::vector<TreeNode>& parent, std::vector<std::string_view>& members) {
  // `std::unique` drops only adjacent duplicates, so the sort has to come first. It reorders and
  // shortens the caller's vector, which is cleared before each reuse.
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  parent.reserve(parent.size() + members.size());
  for (std::string_view member : members) add_list(parent, std::string(member));
}

}  // namespace

TreeModel build_rootlist1(const std::vector<CrossRefRow>& rows) {
  std::vector<const CrossRefRow*> sorted = rows_with_func_file(rows);
  std::sort(sorted.begin(), sorted.end(), [](const CrossRefRow* a, const CrossRefRow* b) {
    return std::tie(*a->func_file, a->func) < std::tie(*b->func_file, b->func);
  });

  TreeModel model;
  std::vector<std::string_view> members;
  std::size_t i = 0;
  while (i < sorted.size()) {
    const std::string& func_file = *sorted[i]->func_file;
    // This reference is finished with before the next sibling is added, as growth of the parent
    // could move the nodes it points into.
    std::vector<TreeNode>& symbols = add_list(model, func_file);
    while (i < sorted.size() && *sorted[i]->func_file == func_file) {
      const std::string& func = sorted[i]->func;
      members.clear();
      // Starts on the row that supplied `func`, so at least one row is consumed and the outer
      // loops advance. A symbol whose rows all lack `other` still gets a node, without leaves.
      for (; i < sorted.size() && *sorted[i]->func_file == func_file && sorted[i]->func == func; ++i)
        if (sorted[i]->other) members.push_back(*sorted[i]->other);
      add_member_leaves(add_list(symbols, func), members);
    }
  }
  return model;
}

Rootlist2 build_rootlist2(const std::vector<CrossRefRow>& rows) {
  std::vector<const CrossRefRow*> sorted = rows_with_func_file(rows);

  // Level 4 needs, for each symbol node, the rows of that symbol: index them by symbol once rather
  // than scanning all rows for every node.
  std::unordered_map<std::string_view, std::vector<const CrossRefRow*>> rows_of_symbol;
  for (const CrossRefRow* row : sorted) rows_of_symbol[row->func].push_back(row);

  std::sort(sorted.begin(), sorted.end(), [](const CrossRefRow* a, const CrossRefRow* b) {
    return std::tie(a->file, *a->func_file, a->func) < std::tie(b->file, *b->func_file, b->func);
  });

  Rootlist2 out;
  std::vector<std::string_view> members;
  std::size_t i = 0;
  while (i < sorted.size()) {
    const std::string& path = sorted[i]->file;
    const std::string& label = sorted[i]->afile;
    // Nodes are grouped by path but keyed here by label: if "a/m.o" and "b/m.o" share the label
    // "m.o", there are two nodes and the entry ends as "b/m.o", the last in sort order.
    out.dict_file[label] = path;
    std::vector<TreeNode>& defining_files = add_list(out.model, label);
    while (i < sorted.size() && sorted[i]->file == path) {
      const std::string& func_file = *sorted[i]->func_file;
      std::vector<TreeNode>& symbols = add_list(defining_files, func_file);
      while (i < sorted.size() && sorted[i]->file == path && *sorted[i]->func_file == func_file) {
        const std::string& func = sorted[i]->func;
        while (i < sorted.size() && sorted[i]->file == path &&
               *sorted[i]->func_file == func_file && sorted[i]->func == func)
          ++i;
        members.clear();
        // Matches on symbol and label, not on path or defining file, so members can come from rows
        // outside the run just skipped.
        for (const CrossRefRow* row : rows_of_symbol[func])
          if (row->other && row->afile == label) members.push_back(*row->other);
        add_member_leaves(add_list(symbols, func), members);
      }
    }
  }
  return out;
}

}  // namespace mapfile
