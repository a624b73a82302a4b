#include "build/output_text.h"

#include "mapfile/reader/whitespace.h"

namespace build {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

struct Lead {
  int continuations;   // bytes after the lead byte
  unsigned char low;   // range of the first continuation byte, narrower than 80..BF after
  unsigned char high;  // E0, ED, F0 and F4 (no overlongs, no surrogates, nothing past U+10FFFF)
};

// The shape of a sequence that starts with `b`; continuations 0 for a byte that starts none.
Lead lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      text.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const Lead lead = lead_of(b);
    std::size_t length = 1;  // bytes that belong to this sequence so far
    bool complete = lead.continuations > 0;
    for (int k = 1; complete && k <= lead.continuations; ++k) {
      if (i + k >= bytes.size()) {
        complete = false;
        break;
      }
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      const unsigned char low = k == 1 ? lead.low : 0x80;
      const unsigned char high = k == 1 ? lead.high : 0xBF;
      if (c < low || c > high) {
        complete = false;
        break;
      }
      ++length;
    }
    if (complete)
      text.append(bytes.substr(i, length));
    else
      text.append(replacement);
    i += length;
  }
  return text;
}

std::string output_line_text(std::string_view raw_line) {
  const std::string text = replace_invalid_utf8(raw_line);
  return std::string(mapfile::trim_space(text));
}

}  // namespace build
