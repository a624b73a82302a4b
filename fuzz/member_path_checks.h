/*
 * Turns one member name into its relative path, tests that path as a whole and then part by part,
 * and returns an empty string when no rule is broken.
 */
#pragma once
// Where an archive member lands: whatever name an archive stores, its relative path stays inside
// the extraction folder on every platform.

#include <string>
#include <string_view>

#include "build/member_path.h"
#include "fuzz/checks.h"

namespace fuzzing {

inline std::string check_member_path(std::string_view name) {
  Broken broken;
  const std::string path = build::member_relative_path(name);
  (void)build::is_folder_member(name);

  broken.check(path.find('\\') == std::string::npos, "the path holds a backslash");
  broken.check(path.empty() || path.front() != '/', "the path is absolute");
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  broken.check(!drive, "the path starts with a drive");
  std::size_t start = 0;
  // An end at the path's size still runs the loop once more, so "a/" yields the parts "a" and ""
  // and is reported, while "a/b" stops after "b". An empty path has no parts to test.
  while (start <= path.size() && !path.empty()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    broken.check(!part.empty(), "the path has an empty part");
    broken.check(part != "." && part != "..", "the path has a . or .. part");
    start = end + 1;
  }
  broken.check(build::member_relative_path(path) == path, "the path changes when made again");
  return broken.what();
}

}  // namespace fuzzing
