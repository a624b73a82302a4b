#pragma once
// The texts of a cross-reference data set, kept once: the tree labels, the definitions and the
// symbol sizes view them, so that a label costs a view instead of a copy in every node that shows
// it.

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "mapfile/reader/text_hash.h"

namespace mapfile {

class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // A copy of `text` held by the store. Texts never move once added: the view stays valid as long
  // as the store lives, however many texts are added after it.
  std::string_view add(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t left_ = 0;
};

// TextStore::add() for texts that repeat (paths, module names): each distinct text is added once,
// and every later call with it returns the view it gave first. The look-up table belongs to this
// object and goes with it, not with the store.
class SharedTexts {
 public:
  explicit SharedTexts(TextStore& store) : store_(store) {}
  std::string_view add(std::string_view text);

 private:
  TextStore& store_;
  std::unordered_set<std::string_view, TextHash> kept_;  // views of the store
};

}  // namespace mapfile
