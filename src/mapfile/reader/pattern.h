#pragma once
// A compiled line pattern (PCRE2 with UTF, UCP and JIT; newline is LF). "." matches anything but LF,
// "\s" and "\w" are Unicode classes, quantifiers backtrack, and a scan takes the earliest match and
// resumes at its end, so matches never overlap.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

class Match {
 public:
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }
  // Group `i` (0 is the whole match); an unset group is empty.
  std::string_view group(std::size_t i) const { return groups_[i]; }

 private:
  friend class Pattern;
  std::size_t start_ = 0, end_ = 0;
  std::vector<std::string_view> groups_;
};

class Pattern {
 public:
  // The expression is fixed in the program; an expression that does not compile is a programming
  // error and aborts.
  explicit Pattern(std::string_view expression);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Calls `on_match` for each match in `subject`, earliest first, without overlaps. Fails when the
  // subject is not UTF-8 or the matcher gives up (its match limit or stack is exhausted).
  Status for_each_match(std::string_view subject,
                        const std::function<void(const Match&)>& on_match) const;

  // The earliest match in `subject`, or nothing.
  Result<std::optional<Match>> first_match(std::string_view subject) const;

 private:
  struct Compiled;
  // Runs the scan; `on_match` returns false to stop it.
  Status scan(std::string_view subject, const std::function<bool(const Match&)>& on_match) const;

  std::unique_ptr<Compiled> compiled_;
};

}  // namespace mapfile
