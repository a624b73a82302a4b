#pragma once
// The completed rows of a cross-reference analysis, indexed for the count table and the two tree
// models: every text is replaced by its rank among the distinct texts of its column, so that
// ordering rows compares integers, and the rows of each symbol are found without a scan.
//
// Only rows with a func_file take part. The index keeps views into the rows it was built from,
// which must outlive it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "mapfile/xref/cross_ref_data_set.h"

namespace mapfile {

class CrossRefIndex {
 public:
  using Rank = std::uint32_t;
  static constexpr Rank none = ~Rank(0);  // the `other` of a row without member

  struct Row {
    Rank func, file, func_file, other, afile;
  };

  explicit CrossRefIndex(const std::vector<CrossRefRow>& rows);

  const std::vector<Row>& rows() const { return rows_; }

  // The texts of the ranks of each column, in ascending code-point order.
  std::string_view func(Rank r) const { return funcs_[r]; }
  std::string_view file(Rank r) const { return files_[r]; }
  std::string_view func_file(Rank r) const { return func_files_[r]; }
  std::string_view other(Rank r) const { return others_[r]; }
  std::string_view afile(Rank r) const { return afiles_[r]; }

  // The rows of symbol `func`, ordered by (afile, other).
  const std::vector<const Row*>& rows_of_symbol(Rank func) const { return by_func_[func]; }

 private:
  std::vector<Row> rows_;
  std::vector<std::string_view> funcs_, files_, func_files_, others_, afiles_;
  std::vector<std::vector<const Row*>> by_func_;
};

}  // namespace mapfile
