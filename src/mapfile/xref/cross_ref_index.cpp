#include "mapfile/xref/cross_ref_index.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "mapfile/reader/text_hash.h"

namespace mapfile {
namespace {

using Rank = CrossRefIndex::Rank;
using Row = CrossRefIndex::Row;

// Gives each distinct text of a column an id as it comes, then turns the ids into ranks in
// ascending order: sorting the distinct texts once is much cheaper than comparing texts in every
// sort of the rows.
class ColumnRanks {
 public:
  explicit ColumnRanks(std::size_t expected) { ids_.reserve(expected); }

  Rank id(std::string_view text) {
    // The lines of one symbol stand together in the table: most rows repeat the text of the row
    // before them in this column, and need no look-up.
    if (!texts_.empty() && text == texts_[last_]) return last_;
    auto [it, added] = ids_.try_emplace(text, static_cast<Rank>(texts_.size()));
    if (added) texts_.push_back(text);
    last_ = it->second;
    return last_;
  }

  // Sorts the texts into `sorted_texts`; returns the rank of each id.
  std::vector<Rank> rank(std::vector<std::string_view>& sorted_texts) {
    std::vector<Rank> rank_of_id(texts_.size());
    std::iota(rank_of_id.begin(), rank_of_id.end(), 0);
    // GNU ld lists the symbols in ascending order already: then the ids are the ranks.
    if (std::is_sorted(texts_.begin(), texts_.end())) {
      sorted_texts = std::move(texts_);
      return rank_of_id;
    }
    std::vector<Rank> order = rank_of_id;
    std::sort(order.begin(), order.end(), [&](Rank a, Rank b) { return texts_[a] < texts_[b]; });
    sorted_texts.resize(texts_.size());
    for (Rank r = 0; r < order.size(); ++r) {
      rank_of_id[order[r]] = r;
      sorted_texts[r] = texts_[order[r]];
    }
    return rank_of_id;
  }

 private:
  std::unordered_map<std::string_view, Rank, TextHash> ids_;
  std::vector<std::string_view> texts_;
  Rank last_ = 0;
};

// `order` (positions in `rows`) reordered by `key` of each row, which is below `keys`; rows with
// equal keys keep their order. Sorting by the last key first and the first key last orders by all
// of them, in time linear in the rows.
template <class Key>
std::vector<Rank> sorted_by(const std::vector<Row>& rows, const std::vector<Rank>& order,
                            std::size_t keys, Key key) {
  std::vector<Rank> start(keys + 1, 0);
  for (Rank i : order) ++start[key(rows[i]) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<Rank> sorted(order.size());
  for (Rank i : order) sorted[start[key(rows[i])]++] = i;
  return sorted;
}

}  // namespace

struct CrossRefIndex::Builder::Columns {
  explicit Columns(std::size_t expected_rows)
      : funcs(expected_rows / 2), files(1024), func_files(1024), others(4096), afiles(1024) {
    rows.reserve(expected_rows);
  }
  ColumnRanks funcs, files, func_files, others, afiles;
  std::vector<Rank> afile_of_file;
  std::vector<Row> rows;
};

CrossRefIndex::Builder::Builder(std::size_t expected_rows)
    : columns_(std::make_unique<Columns>(expected_rows)) {}
CrossRefIndex::Builder::~Builder() = default;
CrossRefIndex::Builder::Builder(Builder&&) noexcept = default;
CrossRefIndex::Builder& CrossRefIndex::Builder::operator=(Builder&&) noexcept = default;

void CrossRefIndex::Builder::add(const CrossRefRow& row) {
  if (!row.func_file) return;
  Columns& c = *columns_;
  // A row's afile follows from its file, so it is looked up once per distinct file.
  Rank file = c.files.id(row.file);
  if (file == c.afile_of_file.size()) c.afile_of_file.push_back(c.afiles.id(row.afile));
  c.rows.push_back({c.funcs.id(row.func), file, c.func_files.id(*row.func_file),
                    row.other ? c.others.id(*row.other) : none, c.afile_of_file[file]});
}

std::size_t CrossRefIndex::Builder::size() const { return columns_->rows.size(); }

CrossRefIndex CrossRefIndex::Builder::finish() && {
  Columns& c = *columns_;
  CrossRefIndex index;
  index.rows_ = std::move(c.rows);
  auto func_rank = c.funcs.rank(index.funcs_);
  auto file_rank = c.files.rank(index.files_);
  auto func_file_rank = c.func_files.rank(index.func_files_);
  auto other_rank = c.others.rank(index.others_);
  auto afile_rank = c.afiles.rank(index.afiles_);
  columns_.reset();
  for (Row& row : index.rows_) {
    row.func = func_rank[row.func];
    row.file = file_rank[row.file];
    row.func_file = func_file_rank[row.func_file];
    if (row.other != none) row.other = other_rank[row.other];
    row.afile = afile_rank[row.afile];
  }
  index.make_orders();
  return index;
}

CrossRefIndex::CrossRefIndex(const std::vector<CrossRefRow>& rows) {
  Builder builder(rows.size());
  for (const CrossRefRow& row : rows) builder.add(row);
  *this = std::move(builder).finish();
}

void CrossRefIndex::make_orders() {
  std::vector<Rank> in_order(rows_.size());
  std::iota(in_order.begin(), in_order.end(), 0);
  // Rows without member count as the last member.
  const auto by_other = sorted_by(rows_, in_order, others_.size() + 1,
                                  [n = static_cast<Rank>(others_.size())](const Row& r) {
                                    return r.other == none ? n : r.other;
                                  });
  in_order = {};
  // (func_file, func, other) and, from it, (file, func_file, func, other).
  by_defining_file_ = sorted_by(
      rows_, sorted_by(rows_, by_other, funcs_.size(), [](const Row& r) { return r.func; }),
      func_files_.size(), [](const Row& r) { return r.func_file; });
  by_named_file_ =
      sorted_by(rows_, by_defining_file_, files_.size(), [](const Row& r) { return r.file; });
  // (func, afile, other), and where each symbol's rows start.
  by_symbol_ = sorted_by(
      rows_, sorted_by(rows_, by_other, afiles_.size(), [](const Row& r) { return r.afile; }),
      funcs_.size(), [](const Row& r) { return r.func; });
  symbol_start_.assign(funcs_.size() + 1, 0);
  for (const Row& r : rows_) ++symbol_start_[r.func + 1];
  std::partial_sum(symbol_start_.begin(), symbol_start_.end(), symbol_start_.begin());
}

void CrossRefIndex::move_texts_to(TextStore& store) {
  for (auto* column : {&funcs_, &others_})
    for (std::string_view& text : *column) text = store.add(text);
  // Paths and base names repeat across columns (a file's base name is often a func_file too).
  SharedTexts shared(store);
  for (auto* column : {&files_, &func_files_, &afiles_})
    for (std::string_view& text : *column) text = shared.add(text);
}

}  // namespace mapfile
