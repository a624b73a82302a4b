#pragma once
// The detail fields of the cross-reference page for a selected label: the defining file's path and
// the section size. Labels are compared exactly, case included; the two fields are decided
// independently of each other.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mapfile/xref/cross_ref_data_set.h"

namespace mapfile {

class CrossRefDetails {
 public:
  // Indexes `data_set`, which it keeps alive. Building it costs a pass over the definitions and the
  // size lists; build it off the GUI thread.
  explicit CrossRefDetails(std::shared_ptr<const CrossRefDataSet> data_set);

  // The file_full of the first definition of `label`; else the full path that dict_file gives for
  // it; else the empty text.
  std::string path_of(std::string_view label) const;

  // The size of the first text_symbol_sizes entry of `label`, else of its first first_symbol_sizes
  // entry, in decimal digits; else the empty text.
  std::string size_of(std::string_view label) const;

  const CrossRefDataSet& data_set() const { return *data_set_; }

 private:
  std::shared_ptr<const CrossRefDataSet> data_set_;
  // Views into data_set_; each keeps the first entry of a label.
  std::unordered_map<std::string_view, std::string_view> first_definition_;
  std::unordered_map<std::string_view, std::uint64_t> first_text_size_;
  std::unordered_map<std::string_view, std::uint64_t> first_symbol_size_;
};

}  // namespace mapfile
