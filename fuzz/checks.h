#pragma once
// What the fuzz targets hold every input to, shared by the fuzzers (fuzz/*_fuzz.cpp) and by the
// tests that replay the corpora and the inputs of past findings. A check returns the first broken
// rule as a sentence, or an empty text when the input keeps every rule: a fuzzer aborts on it, a
// test fails with it.

#include <string>
#include <string_view>

namespace fuzzing {

// Collects the first broken rule; later ones are usually consequences of it.
class Broken {
 public:
  explicit operator bool() const { return !what_.empty(); }
  const std::string& what() const { return what_; }
  // Records `what` when `holds` is false; returns `holds`.
  bool check(bool holds, std::string_view what) {
    if (!holds && what_.empty()) what_ = what;
    return holds;
  }

 private:
  std::string what_;
};

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A view lies inside `text` (a cut section or a record field is never a copy from elsewhere).
inline bool inside(std::string_view part, std::string_view text) {
  return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
}

}  // namespace fuzzing
