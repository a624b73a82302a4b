#pragma once
// Names derived from paths and module texts. The rules follow the platform the tool runs on, but
// both variants are available everywhere so that each can be tested on either platform.

#include <optional>
#include <string>
#include <string_view>

namespace mapfile {

enum class PathStyle { posix, windows };

#ifdef _WIN32
inline constexpr PathStyle native_path_style = PathStyle::windows;
#else
inline constexpr PathStyle native_path_style = PathStyle::posix;
#endif

// Names inside a map follow the map, not the machine reading it: a map linked on Windows names its
// files with "\" and drive letters ("D:\APP\lib\libx.a", "fpv5-d16\libc_nano.a"), and gives the
// same names read on Linux. Paths of the user's own file system keep native_path_style.
inline constexpr PathStyle map_path_style = PathStyle::windows;

// The text after the last separator. Posix: "/" only. Windows: "/" and "\", and a drive prefix
// ("C:") or a share prefix ("\\server\share") is never part of the base name. A path that ends in a
// separator has an empty base name.
std::string_view base_name(std::string_view path, PathStyle style = native_path_style);

// The module name of a module text: every parenthesised part deleted (left to right, each from a "("
// to the nearest ")" after it, never across a line end), then the base name of what is left. An
// archive member gives the archive's base name; "*fill*" stays "*fill*".
std::string module_name(std::string_view module_text, PathStyle style = map_path_style);

// A file as a map names it: an archive's path directly followed by the member in parentheses
// ("lib/libx.a(m.o)"), or an object file by itself. The member is the parenthesised part that ends
// the text (nested parentheses counted), so a folder with parentheses in the archive's path
// ("c:/program files (x86)/lib/libgcc.a(_udivmodsi4.o)") stays in the archive's path.
struct ArchiveMember {
  std::string_view archive;  // the whole text for an object file by itself
  std::optional<std::string_view> member;
};
ArchiveMember split_archive_member(std::string_view file);

// The member name of a module text: the member when the text names one (split_archive_member),
// otherwise the base name of the text as written. An object file in a folder with parentheses
// ("c:/program files (x86)/lib/crt1.o") is thus named after itself, not after "x86".
std::string member_name(std::string_view module_text, PathStyle style = map_path_style);

}  // namespace mapfile
