#include "mapfile/xref/cross_ref_index.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace mapfile {
namespace {

// Gives each distinct text of a column an id as it comes, then turns the ids into ranks in
// ascending order: sorting the distinct texts once is much cheaper than comparing texts in every
// sort of the rows.
class ColumnRanks {
 public:
  explicit ColumnRanks(std::size_t expected) { ids_.reserve(expected); }

  CrossRefIndex::Rank id(std::string_view text) {
    auto [it, added] = ids_.try_emplace(text, static_cast<CrossRefIndex::Rank>(texts_.size()));
    if (added) texts_.push_back(text);
    return it->second;
  }

  // Sorts the texts; returns the rank of each id.
  std::vector<CrossRefIndex::Rank> rank(std::vector<std::string_view>& sorted_texts) {
    std::vector<CrossRefIndex::Rank> order(texts_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return texts_[a] < texts_[b]; });
    std::vector<CrossRefIndex::Rank> rank_of_id(texts_.size());
    sorted_texts.resize(texts_.size());
    for (CrossRefIndex::Rank r = 0; r < order.size(); ++r) {
      rank_of_id[order[r]] = r;
      sorted_texts[r] = texts_[order[r]];
    }
    return rank_of_id;
  }

 private:
  std::unordered_map<std::string_view, CrossRefIndex::Rank> ids_;
  std::vector<std::string_view> texts_;
};

}  // namespace

CrossRefIndex::CrossRefIndex(const std::vector<CrossRefRow>& rows) {
  // A row's afile follows from its file, so it is looked up once per distinct file.
  ColumnRanks funcs(rows.size() / 2), files(1024), func_files(1024), others(4096), afiles(1024);
  std::vector<Rank> afile_of_file;
  rows_.reserve(rows.size());
  for (const CrossRefRow& row : rows) {
    if (!row.func_file) continue;
    Rank file = files.id(row.file);
    if (file == afile_of_file.size()) afile_of_file.push_back(afiles.id(row.afile));
    rows_.push_back({funcs.id(row.func), file, func_files.id(*row.func_file),
                     row.other ? others.id(*row.other) : none, afile_of_file[file]});
  }
  auto func_rank = funcs.rank(funcs_);
  auto file_rank = files.rank(files_);
  auto func_file_rank = func_files.rank(func_files_);
  auto other_rank = others.rank(others_);
  auto afile_rank = afiles.rank(afiles_);
  for (Row& row : rows_) {
    row.func = func_rank[row.func];
    row.file = file_rank[row.file];
    row.func_file = func_file_rank[row.func_file];
    if (row.other != none) row.other = other_rank[row.other];
    row.afile = afile_rank[row.afile];
  }

  by_func_.resize(funcs_.size());
  for (const Row& row : rows_) by_func_[row.func].push_back(&row);
  for (auto& of_symbol : by_func_)
    std::sort(of_symbol.begin(), of_symbol.end(), [](const Row* a, const Row* b) {
      return std::tie(a->afile, a->other) < std::tie(b->afile, b->other);
    });
}

}  // namespace mapfile
