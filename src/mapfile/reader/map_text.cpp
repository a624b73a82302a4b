#include "mapfile/reader/map_text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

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

#ifdef _WIN32

std::optional<std::string> gb18030_to_utf8(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  // Windows has had GB18030 since Vista; Wine has no table for it, but has GBK (936), which covers
  // what a map linked on a Chinese Windows machine holds.
  const UINT code_page = IsValidCodePage(54936) ? 54936 : 936;
  const int in_size = static_cast<int>(bytes.size());
  const int wide_size =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in_size, nullptr, 0);
  if (wide_size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in_size, wide.data(),
                          wide_size) != wide_size)
    return std::nullopt;
  const int utf8_size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  if (utf8_size <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(utf8_size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, utf8.data(), utf8_size, nullptr,
                          nullptr) != utf8_size)
    return std::nullopt;
  return utf8;
}

#else

std::optional<std::string> gb18030_to_utf8(std::string_view bytes) {
  struct Converter {
    iconv_t handle = iconv_open("UTF-8", "GB18030");
    ~Converter() {
      if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
    }
  } converter;
  if (converter.handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

  // A GB18030 character of n bytes takes at most 3n/2 bytes in UTF-8 (two bytes give three).
  std::string out(bytes.size() + bytes.size() / 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write the input
  std::size_t in_left = bytes.size();
  std::size_t written = 0;
  while (in_left > 0) {
    char* at = out.data() + written;
    std::size_t out_left = out.size() - written;
    const std::size_t done = iconv(converter.handle, &in, &in_left, &at, &out_left);
    written = out.size() - out_left;
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) return std::nullopt;  // EILSEQ: not GB18030; EINVAL: cut off at the end
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

#endif

Result<std::string> read_map_text(const std::filesystem::path& path, const ReadNote& note) {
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

  if (std::size_t bad = find_invalid_utf8(text); bad != std::string::npos) {
    std::optional<std::string> decoded = gb18030_to_utf8(text);
    if (!decoded)
      return Failure{path_text(path) + " is not UTF-8 text (invalid byte at offset " +
                     std::to_string(bad) + ")"};
    text = std::move(*decoded);
    if (note) note(path_text(path.filename()) + " is not UTF-8: read as GB18030");
  }
  normalize_line_ends(text);
  return text;
}

}  // namespace mapfile
