#include "mapfile/reader/whitespace.h"

namespace mapfile {

std::size_t space_length_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  unsigned c = byte(pos);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c < 0x80) return 0;
  if (c == 0xC2) return (byte(pos + 1) == 0x85 || byte(pos + 1) == 0xA0) ? 2 : 0;
  if (c == 0xE1) {
    unsigned b1 = byte(pos + 1), b2 = byte(pos + 2);
    return ((b1 == 0x9A && b2 == 0x80) || (b1 == 0xA0 && b2 == 0x8E)) ? 3 : 0;  // U+1680, U+180E
  }
  if (c == 0xE2) {
    unsigned b1 = byte(pos + 1), b2 = byte(pos + 2);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
      return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    if (b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
    return 0;
  }
  if (c == 0xE3) return (byte(pos + 1) == 0x80 && byte(pos + 2) == 0x80) ? 3 : 0;  // U+3000
  return 0;
}

namespace {

// Length of the white-space character that ends just before `end`, or 0.
std::size_t space_length_before(std::string_view text, std::size_t end) {
  // An ASCII byte ends no longer character: decided at once, as almost every map byte is ASCII.
  if (end == 0) return 0;
  if (unsigned char c = static_cast<unsigned char>(text[end - 1]); c < 0x80)
    return c == ' ' || (c >= '\t' && c <= '\r');
  for (std::size_t len = 1; len <= 3 && len <= end; ++len)
    if (space_length_at(text, end - len) == len) return len;
  return 0;
}

}  // namespace

std::string_view trim_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // ASCII decided here: indented map lines start with dozens of blanks.
    if (unsigned char c = static_cast<unsigned char>(text[begin]); c < 0x80) {
      if (c != ' ' && (c < '\t' || c > '\r')) break;
      ++begin;
      continue;
    }
    std::size_t len = space_length_at(text, begin);
    if (!len) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t len = space_length_before(text, end);
    if (!len) break;
    end -= len;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_space(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < text.size()) {
    while (std::size_t len = space_length_at(text, i)) i += len;
    if (i >= text.size()) break;
    std::size_t start = i;
    while (i < text.size() && !space_length_at(text, i)) ++i;
    fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

}  // namespace mapfile
