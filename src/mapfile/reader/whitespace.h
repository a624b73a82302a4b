#pragma once
// White space in the Unicode sense, as the line patterns' "\s" sees it: the ASCII blanks and line
// ends, U+0085, U+00A0, U+1680, U+180E, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
// Texts are UTF-8.

#include <string_view>
#include <vector>

namespace mapfile {

// Length in bytes of the white-space character that starts at `pos`, or 0 when there is none.
std::size_t space_length_at(std::string_view text, std::size_t pos);

// `text` without white space at either end.
std::string_view trim_space(std::string_view text);

// The fields of `text` between runs of white space; white space at either end yields no field.
std::vector<std::string_view> split_space(std::string_view text);

}  // namespace mapfile
