#pragma once
// The completed rows of a cross-reference analysis, indexed for the count table and the two tree
// models: every text is replaced by its rank among the distinct texts of its column, so that
// ordering rows compares integers, and the rows of each symbol are found without a scan.
//
// Only rows with a func_file take part. The index views the texts of the rows it was built from,
// which must outlive it, until move_texts_to() gives it copies of its own.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "mapfile/xref/cross_ref_data_set.h"
#include "mapfile/xref/text_store.h"

namespace mapfile {

class CrossRefIndex {
 public:
  using Rank = std::uint32_t;
  static constexpr Rank none = ~Rank(0);  // the `other` of a row without member

  struct Row {
    Rank func, file, func_file, other, afile;
  };

  // Takes the rows one at a time, so that they need not be held as a whole first.
  class Builder {
   public:
    explicit Builder(std::size_t expected_rows = 0);
    ~Builder();
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) noexcept;

    // A row without func_file is passed over.
    void add(const CrossRefRow& row);
    // The rows added and not passed over.
    std::size_t size() const;
    CrossRefIndex finish() &&;

   private:
    struct Columns;
    std::unique_ptr<Columns> columns_;
  };

  explicit CrossRefIndex(const std::vector<CrossRefRow>& rows);

  const std::vector<Row>& rows() const { return rows_; }

  // The texts of the ranks of each column, in ascending code-point order.
  std::string_view func(Rank r) const { return funcs_[r]; }
  std::string_view file(Rank r) const { return files_[r]; }
  std::string_view func_file(Rank r) const { return func_files_[r]; }
  std::string_view other(Rank r) const { return others_[r]; }
  std::string_view afile(Rank r) const { return afiles_[r]; }

  // The rows (as positions in rows()) ordered by (func_file, func, other), the rows without other
  // last among those of their symbol: the order of tree model 1.
  const std::vector<Rank>& by_defining_file() const { return by_defining_file_; }
  // The rows ordered by (file, func_file, func): the order of the count table and tree model 2.
  const std::vector<Rank>& by_named_file() const { return by_named_file_; }

  // The rows of symbol `func` (as positions in rows()), ordered by (afile, other).
  std::span<const Rank> rows_of_symbol(Rank func) const {
    return std::span<const Rank>(by_symbol_)
        .subspan(symbol_start_[func], symbol_start_[func + 1] - symbol_start_[func]);
  }

  // Copies every text of the index into `store` and views those copies from then on: the texts of
  // the rows it was built from may go.
  void move_texts_to(TextStore& store);

 private:
  CrossRefIndex() = default;
  void make_orders();

  std::vector<Row> rows_;
  std::vector<std::string_view> funcs_, files_, func_files_, others_, afiles_;
  std::vector<Rank> by_defining_file_, by_named_file_;
  // The rows of each symbol in turn, each symbol's by (afile, other), and where each symbol's rows
  // start in it (one more at the end).
  std::vector<Rank> by_symbol_, symbol_start_;
};

}  // namespace mapfile
