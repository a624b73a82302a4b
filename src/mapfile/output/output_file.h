#pragma once
// Writing the tool's output files so that a reader never finds half a file: the content goes to a
// temporary file in the same folder, which then replaces the old file in one rename. A failure at
// any point leaves the old file as it was and removes the temporary file.
//
// Contents are given with LF line ends and written with the platform's: CR LF on Windows, LF
// elsewhere. Any thread may write; two writers of one path must be kept apart by the caller.

#include <filesystem>
#include <string>
#include <string_view>

#include "mapfile/result.h"

namespace mapfile {

#ifdef _WIN32
inline constexpr std::string_view platform_line_end = "\r\n";
#else
inline constexpr std::string_view platform_line_end = "\n";
#endif

// `text` with every LF written as `line_end`.
std::string with_line_ends(std::string_view text, std::string_view line_end = platform_line_end);

// Creates or replaces the file at `path` with `content`. The failure names the path and the cause.
Status write_output_file(const std::filesystem::path& path, std::string_view content);

}  // namespace mapfile
