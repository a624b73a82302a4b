#pragma once
// The map text: a whole map file as UTF-8 text in which every line ends with LF.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mapfile/result.h"

namespace mapfile {

// Receives the one line the reader has to say about a file it could read: that the file was not
// UTF-8 and was read as GB18030. Called on the reading thread, before read_map_text returns.
using ReadNote = std::function<void(const std::string& line)>;

// Reads the file at `path` as text and turns every CR LF, then every lone CR, into LF. A file that
// is not valid UTF-8 is decoded as GB18030 (which holds GBK: maps linked on a Chinese Windows
// machine) into UTF-8; then `note`, when given, receives "<file name> is not UTF-8: read as
// GB18030". Fails when the file cannot be opened or read (a folder, a missing file), or is neither
// UTF-8 nor GB18030; the reason then names the first byte that is not UTF-8.
Result<std::string> read_map_text(const std::filesystem::path& path, const ReadNote& note = {});

// `bytes` decoded as GB18030 and written as UTF-8, by the platform's converter (iconv; on Windows
// code page 54936, or 936, GBK, where 54936 is missing as under Wine). Nothing when a byte sequence
// is not GB18030 or the platform has no converter for it.
std::optional<std::string> gb18030_to_utf8(std::string_view bytes);

// Byte offset of the first byte that starts an invalid UTF-8 sequence, or npos when `text` is valid.
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
std::size_t find_invalid_utf8(std::string_view text);

// CR LF and lone CR become LF.
void normalize_line_ends(std::string& text);

}  // namespace mapfile
