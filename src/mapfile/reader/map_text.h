#pragma once
// The map text: a whole map file as UTF-8 text in which every line ends with LF.

#include <filesystem>
#include <string>
#include <string_view>

#include "mapfile/result.h"

namespace mapfile {

// Reads the file at `path`, checks that it is valid UTF-8 and turns every CR LF, then every lone CR,
// into LF. Fails when the file cannot be opened or read (a folder, a missing file) or is not UTF-8.
Result<std::string> read_map_text(const std::filesystem::path& path);

// Byte offset of the first byte that starts an invalid UTF-8 sequence, or npos when `text` is valid.
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
std::size_t find_invalid_utf8(std::string_view text);

// CR LF and lone CR become LF.
void normalize_line_ends(std::string& text);

}  // namespace mapfile
