#pragma once
// Where an archive member lands below the extraction folder. No wxWidgets here.

#include <string>
#include <string_view>

namespace build {

// The member's stored path made relative, with "/" between its parts: a drive prefix ("C:") or a
// share prefix ("//server/share"), leading separators, and empty, "." and ".." parts are dropped
// (not resolved: "a/../b" gives "a/b"), and so is a drive prefix that would start what is left
// ("/C:x", "../C:/x"), so no member can leave the extraction folder. "\" counts as
// a separator like "/" on every platform: archives made by Windows tools store it, and a name must
// land in the same place wherever it is extracted. Empty when nothing is left.
std::string member_relative_path(std::string_view name);

// Whether the member is a folder entry: its stored name ends with a separator.
bool is_folder_member(std::string_view name);

}  // namespace build
