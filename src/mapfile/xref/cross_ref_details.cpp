/*
 * Answers label lookups from hash maps filled once in the constructor, so a query needs no scan of
 * the definition or size lists.
 */
#include "mapfile/xref/cross_ref_details.h"

namespace mapfile {

// The body must read the member `data_set_`: the parameter has been moved from and is null by
// then.
CrossRefDetails::CrossRefDetails(std::shared_ptr<const CrossRefDataSet> data_set)
    : data_set_(std::move(data_set)) {
  // try_emplace keeps the first entry of a label and ignores the later ones.
  first_definition_.reserve(data_set_->symbol_definitions.size());
  for (const SymbolDefinition& d : data_set_->symbol_definitions)
    first_definition_.try_emplace(d.func, d.file_full);
  first_text_size_.reserve(data_set_->text_symbol_sizes.size());
  for (const SymbolSizeView& s : data_set_->text_symbol_sizes)
    first_text_size_.try_emplace(s.func, s.size);
  first_symbol_size_.reserve(data_set_->first_symbol_sizes.size());
  for (const SymbolSizeView& s : data_set_->first_symbol_sizes)
    first_symbol_size_.try_emplace(s.func, s.size);
}

std::string CrossRefDetails::path_of(std::string_view label) const {
  if (auto found = first_definition_.find(label); found != first_definition_.end())
    return std::string(found->second);
  // `dict_file` compares with the default std::less<std::string>, which takes no string_view,
  // hence the temporary string.
  if (auto found = data_set_->dict_file.find(std::string(label));
      found != data_set_->dict_file.end())
    return found->second;
  return {};
}

std::string CrossRefDetails::size_of(std::string_view label) const {
  // A stored size of 0 still counts as found: the result is "0", and the first-symbol sizes are
  // not consulted.
  if (auto found = first_text_size_.find(label); found != first_text_size_.end())
    return std::to_string(found->second);
  if (auto found = first_symbol_size_.find(label); found != first_symbol_size_.end())
    return std::to_string(found->second);
  return {};
}

}  // namespace mapfile
