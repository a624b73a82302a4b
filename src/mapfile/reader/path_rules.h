#pragma once
// Names derived from paths and module texts. The rules follow the platform the tool runs on, but
// both variants are available everywhere so that each can be tested on either platform.

#include <string>
#include <string_view>

namespace mapfile {

enum class PathStyle { posix, windows };

#ifdef _WIN32
inline constexpr PathStyle native_path_style = PathStyle::windows;
#else
inline constexpr PathStyle native_path_style = PathStyle::posix;
#endif

// The text after the last separator. Posix: "/" only. Windows: "/" and "\", and a drive prefix
// ("C:") or a share prefix ("\\server\share") is never part of the base name. A path that ends in a
// separator has an empty base name.
std::string_view base_name(std::string_view path, PathStyle style = native_path_style);

// The module name of a module text: every parenthesised part deleted (left to right, each from a "("
// to the nearest ")" after it, never across a line end), then the base name of what is left. An
// archive member gives the archive's base name; "*fill*" stays "*fill*".
std::string module_name(std::string_view module_text, PathStyle style = native_path_style);

// The member name of a module text: the text between its first "(" and the last ")" after it on the
// same line; otherwise the base name of the text as written.
std::string member_name(std::string_view module_text, PathStyle style = native_path_style);

}  // namespace mapfile
