/*
 * Rejects a section line's tail test by test until only a path with inner blanks is left, returned
 * as a view that needs the caller's text alive.
 */
#include "mapfile/reader/module_text.h"

#include "mapfile/reader/whitespace.h"

namespace mapfile {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "0x" followed by at least one hexadecimal digit and nothing else.
bool is_hex_number(std::string_view word) {
  if (word.size() < 3 || word[0] != '0' || word[1] != 'x') return false;
  for (char c : word.substr(2))
    if (!is_hex_digit(c)) return false;
  return true;
}

}  // namespace

std::optional<std::string_view> spaced_module_text(std::string_view rest) {
  std::string_view text = trim_space(rest);
  // Text left after trimming means `rest` is not empty, so front() is valid.
  if (text.empty() || is_blank(rest.front())) return std::nullopt;
  std::size_t last_blank = text.find_last_of(" \t");
  if (last_blank == std::string_view::npos) return std::nullopt;
  if (text.find_first_of("/\\") == std::string_view::npos) return std::nullopt;
  // "lib/a b 0x10" ends in the word "0x10" and is refused; "lib/a b/cafe" ends in "b/cafe" and
  // passes.
  if (is_hex_number(text.substr(last_blank + 1))) return std::nullopt;
  return text;
}

}  // namespace mapfile
