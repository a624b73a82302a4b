#include "mapfile/xref/cross_ref_trees.h"

#include <algorithm>
#include <tuple>

namespace mapfile {
namespace {

using Row = CrossRefIndex::Row;

std::vector<const Row*> sorted_rows(const CrossRefIndex& index,
                                    bool (*less)(const Row*, const Row*)) {
  std::vector<const Row*> sorted;
  sorted.reserve(index.rows().size());
  for (const Row& row : index.rows()) sorted.push_back(&row);
  std::sort(sorted.begin(), sorted.end(), less);
  return sorted;
}

}  // namespace

TreeModel build_rootlist1(const CrossRefIndex& index) {
  std::vector<const Row*> sorted = sorted_rows(index, [](const Row* a, const Row* b) {
    return std::tie(a->func_file, a->func, a->other) < std::tie(b->func_file, b->func, b->other);
  });

  TreeModel model;
  std::size_t i = 0;
  while (i < sorted.size()) {
    const auto func_file = sorted[i]->func_file;
    std::vector<TreeNode>& symbols = add_list(model, std::string(index.func_file(func_file)));
    while (i < sorted.size() && sorted[i]->func_file == func_file) {
      const auto func = sorted[i]->func;
      std::vector<TreeNode>& members = add_list(symbols, std::string(index.func(func)));
      // The rows of the symbol come with their members ascending, those without member last.
      auto previous = CrossRefIndex::none;
      for (; i < sorted.size() && sorted[i]->func_file == func_file && sorted[i]->func == func; ++i) {
        const auto other = sorted[i]->other;
        if (other == CrossRefIndex::none || other == previous) continue;
        add_list(members, std::string(index.other(other)));
        previous = other;
      }
    }
  }
  return model;
}

Rootlist2 build_rootlist2(const CrossRefIndex& index) {
  std::vector<const Row*> sorted = sorted_rows(index, [](const Row* a, const Row* b) {
    return std::tie(a->file, a->func_file, a->func) < std::tie(b->file, b->func_file, b->func);
  });

  Rootlist2 out;
  std::size_t i = 0;
  while (i < sorted.size()) {
    const auto file = sorted[i]->file;
    const auto afile = sorted[i]->afile;
    std::string label(index.afile(afile));
    out.dict_file[label] = index.file(file);
    std::vector<TreeNode>& defining_files = add_list(out.model, std::move(label));
    while (i < sorted.size() && sorted[i]->file == file) {
      const auto func_file = sorted[i]->func_file;
      std::vector<TreeNode>& symbols =
          add_list(defining_files, std::string(index.func_file(func_file)));
      while (i < sorted.size() && sorted[i]->file == file && sorted[i]->func_file == func_file) {
        const auto func = sorted[i]->func;
        while (i < sorted.size() && sorted[i]->file == file &&
               sorted[i]->func_file == func_file && sorted[i]->func == func)
          ++i;
        // Level 4: the members of every row of the symbol whose archive has this node's base name,
        // in whichever folder; the index holds them ordered by (afile, other).
        std::vector<TreeNode>& members = add_list(symbols, std::string(index.func(func)));
        const auto& of_symbol = index.rows_of_symbol(func);
        auto from = std::lower_bound(of_symbol.begin(), of_symbol.end(), afile,
                                     [](const Row* row, auto a) { return row->afile < a; });
        auto previous = CrossRefIndex::none;
        for (auto it = from; it != of_symbol.end() && (*it)->afile == afile; ++it) {
          const auto other = (*it)->other;
          if (other == CrossRefIndex::none || other == previous) continue;
          add_list(members, std::string(index.other(other)));
          previous = other;
        }
      }
    }
  }
  return out;
}

}  // namespace mapfile
