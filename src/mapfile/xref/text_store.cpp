#include "mapfile/xref/text_store.h"

#include <algorithm>
#include <cstring>

namespace mapfile {
namespace {

// A data set of a large map fills a few dozen blocks; a text longer than a block gets a block of
// its own.
constexpr std::size_t block_size = 256 * 1024;

}  // namespace

std::string_view TextStore::add(std::string_view text) {
  if (text.empty()) return std::string_view("", 0);
  if (text.size() > left_) {
    const std::size_t size = std::max(block_size, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
  }
  char* at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {at, text.size()};
}

std::string_view SharedTexts::add(std::string_view text) {
  if (auto found = kept_.find(text); found != kept_.end()) return *found;
  std::string_view kept = store_.add(text);
  kept_.insert(kept);
  return kept;
}

}  // namespace mapfile
