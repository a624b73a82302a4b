#pragma once
// Paths and the UTF-8 texts of the tool. File names reach the tool as UTF-8 (map texts, the command
// line, the GUI's dialogs) and leave it as UTF-8 (messages, reports). The conversion goes through
// char8_t on purpose: path(std::string) and path::string() use the C library's locale, which on
// Windows is not UTF-8, mangles every non-ASCII name, and throws where a character has no narrow
// form.

#include <filesystem>
#include <string>
#include <string_view>

namespace mapfile {

// The path named by the UTF-8 text `text`.
std::filesystem::path utf8_path(std::string_view text);

// The UTF-8 text of `path`, for messages and for texts shown to the user.
std::string path_text(const std::filesystem::path& path);

}  // namespace mapfile
