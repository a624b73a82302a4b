#include "mapfile/reader/sections.h"

#include "mapfile/reader/pattern.h"

namespace mapfile {
namespace {

// The marker sections are cut by literal searches rather than by the matcher: on a 40 MB map the
// matcher's lazy and greedy scans over "[\s\S]" take a third of a second, the searches a few
// milliseconds, and the results are the same.

// "START([\s\S]+?)OUTPUT\(": the earliest START can only fail when no "OUTPUT(" follows it with at
// least one character between, and then no later START can match either.
std::optional<std::string_view> up_to_output(std::string_view text, std::string_view start) {
  std::size_t at = text.find(start);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t body = at + start.size();
  if (body >= text.size()) return std::nullopt;
  std::size_t end = text.find("OUTPUT(", body + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(body, end - body);
}

// The last occurrence of `marker`, which starts with LF. Forward searches run on memchr(), many
// times faster than the byte-by-byte backward scan of rfind on a large map; they look for the byte
// after the LF, which is far rarer than a line end, and check the LF in front.
std::size_t rfind_marker(std::string_view text, std::string_view marker) {
  const std::string_view rest = marker.substr(1);
  std::size_t last = std::string_view::npos;
  for (std::size_t at = text.find(rest, 1); at != std::string_view::npos;
       at = text.find(rest, at + 1))
    if (text[at - 1] == marker[0]) last = at - 1;
  return last;
}

// "START\n([\s\S]+)\nEND": greedy, so the text runs to the last "\nEND" that leaves at least one
// character after the earliest "START\n".
std::optional<std::string_view> up_to_last(std::string_view text, std::string_view start,
                                           std::string_view end_marker) {
  std::size_t at = text.find(start);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t body = at + start.size();
  std::size_t end = rfind_marker(text, end_marker);
  if (end == std::string_view::npos || end < body + 1) return std::nullopt;
  return text.substr(body, end - body);
}

std::optional<std::string_view> cut_one(std::string_view text, MarkerSection section,
                                        bool chinese) {
  switch (section) {
    case MarkerSection::archive_members:
      return up_to_output(text, chinese ? "由于文件" : "Archive member included");
    case MarkerSection::memory_map:
      return up_to_output(text, chinese ? "链结器命令稿和内存映射" : "Linker script and memory map");
    case MarkerSection::memory_configuration:
      break;
  }
  return chinese ? up_to_last(text, "属性\n", "\n链结器命令稿和内存映射")
                 : up_to_last(text, "Attributes\n", "\nLinker script and memory map");
}

}  // namespace

Result<std::optional<std::string_view>> cut_section(std::string_view map_text,
                                                    MarkerSection section) {
  if (auto english = cut_one(map_text, section, false)) return english;
  return cut_one(map_text, section, true);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Counted first: the list of a large table is made once, not grown and copied.
  std::size_t count = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    ++count;
  lines.reserve(count + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

Result<std::vector<std::string_view>> cross_ref_table_lines(std::string_view map_text) {
  // Each line is searched on its own, so the white space between the two words never spans a line
  // end; searching the whole text for white space other than LF finds the same first line.
  static const Pattern header(R"(Symbol[^\S\n]+File|符号[^\S\n]+文件)");
  auto match = header.first_match(map_text);
  if (!match) return match.failure();
  if (!*match) return std::vector<std::string_view>();
  std::size_t lf = map_text.find('\n', (*match)->end());
  if (lf == std::string_view::npos) return std::vector<std::string_view>();
  return split_lines(map_text.substr(lf + 1));
}

}  // namespace mapfile
