#include "mapfile/reader/map_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "mapfile/output/c_file.h"
#include "mapfile/output/path_text.h"

namespace mapfile {

std::size_t find_invalid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Map files are almost all ASCII: skip eight bytes at a time while no high bit is set.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return i;
    }
    if (i + len > n) return i;
    if (s[i + 1] < lo || s[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return i;
    i += len;
  }
  return std::string_view::npos;
}

void normalize_line_ends(std::string& text) {
  std::size_t first = text.find('\r');
  if (first == std::string::npos) return;
  std::size_t out = first;
  for (std::size_t in = first; in < text.size(); ++in) {
    char c = text[in];
    if (c == '\r') {
      text[out++] = '\n';
      if (in + 1 < text.size() && text[in + 1] == '\n') ++in;
    } else {
      text[out++] = c;
    }
  }
  text.resize(out);
}

Result<std::string> read_map_text(const std::filesystem::path& path) {
  auto cannot_read = [&](int err) {
    return Failure{"cannot read " + path_text(path) + ": " + std::generic_category().message(err)};
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return cannot_read(EISDIR);

  const UniqueFile file = open_file(path, "rb");
  if (!file) return cannot_read(errno);

  // Read straight into the text, in one piece when the size is known (one byte more, so that the
  // end is found without growing it); a file of unknown size, or one that grows meanwhile, is read
  // on in steps.
  std::string text;
  auto size = std::filesystem::file_size(path, ec);
  text.resize(ec ? std::size_t(1) << 16 : static_cast<std::size_t>(size) + 1);
  std::size_t used = 0;
  while (std::size_t got = std::fread(text.data() + used, 1, text.size() - used, file.get())) {
    used += got;
    if (used == text.size()) text.resize(2 * text.size());
  }
  text.resize(used);
  if (std::ferror(file.get())) return cannot_read(errno ? errno : EIO);

  if (std::size_t bad = find_invalid_utf8(text); bad != std::string::npos)
    return Failure{path_text(path) + " is not UTF-8 text (invalid byte at offset " +
                   std::to_string(bad) + ")"};
  normalize_line_ends(text);
  return text;
}

}  // namespace mapfile
