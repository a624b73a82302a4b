#pragma once
// A compiled line pattern (PCRE2 with UTF, UCP and JIT; newline is LF). "." matches anything but LF,
// "\s" and "\w" are Unicode classes, quantifiers backtrack, and a scan takes the earliest match and
// resumes at its end, so matches never overlap.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

// The length of the run of ASCII bytes that `text` starts with: the whole text when it is all
// ASCII, as map texts almost always are. Checked 32 bytes at a time.
std::size_t ascii_prefix_length(std::string_view text);

class Match {
 public:
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }
  // Group `i` (0 is the whole match); an unset group is empty.
  std::string_view group(std::size_t i) const { return groups_[i]; }

  // For a QuickMatcher: the match [start, end) of `subject` with `groups` (views of `subject`,
  // an unset one empty and without data), group 0 made from start and end.
  void set(std::string_view subject, std::size_t start, std::size_t end,
           std::initializer_list<std::string_view> groups);

 private:
  friend class Pattern;
  std::size_t start_ = 0, end_ = 0;
  std::vector<std::string_view> groups_;
};

// A hand-written matcher that stands in for an expression where it can tell for certain, which is
// much cheaper than the general matcher on the megabytes of a large map. Given the subject and an
// offset, it finds the earliest match that starts there or later and sets it into `match`
// (found); or finds that there is none (none); or stops at a place it cannot judge (a character
// outside ASCII, whose class only the general matcher knows), having ruled out every earlier start
// (unsure, at that place). It must give exactly the matches and groups of the expression.
struct QuickScan {
  enum Outcome { found, none, unsure } outcome;
  std::size_t unsure_at = 0;
};
using QuickMatcher = QuickScan (*)(std::string_view subject, std::size_t offset, Match& match);

class Pattern {
 public:
  // The expression is fixed in the program; an expression that does not compile is a programming
  // error and aborts. `quick`, when given, answers for the expression wherever it can.
  explicit Pattern(std::string_view expression, QuickMatcher quick = nullptr);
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
  QuickMatcher quick_ = nullptr;
};

}  // namespace mapfile
