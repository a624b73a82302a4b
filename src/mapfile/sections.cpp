#include "mapfile/sections.h"

#include <cstring>

#include "mapfile/pattern.h"

namespace mapfile {
namespace {

// The markers of a section in both languages. Each section is the text between a start marker and
// an end marker; the search is literal (the markers hold no pattern), which keeps a cut of a map of
// tens of megabytes to a few milliseconds.
struct Markers {
  std::string_view start, end;
};

struct SectionMarkers {
  Markers english, chinese;
  // true: "START([\s\S]+?)END", the first END after the first START. false:
  // "START([\s\S]+)END", the last END in the whole text.
  bool first_end;
};

const SectionMarkers& markers(MarkerSection section) {
  static const SectionMarkers archive_members{
      {"Archive member included", "OUTPUT("}, {"由于文件", "OUTPUT("}, true};
  static const SectionMarkers memory_map{
      {"Linker script and memory map", "OUTPUT("}, {"链结器命令稿和内存映射", "OUTPUT("}, true};
  static const SectionMarkers memory_configuration{
      {"Attributes\n", "\nLinker script and memory map"},
      {"属性\n", "\n链结器命令稿和内存映射"},
      false};
  switch (section) {
    case MarkerSection::archive_members:
      return archive_members;
    case MarkerSection::memory_map:
      return memory_map;
    case MarkerSection::memory_configuration:
      break;
  }
  return memory_configuration;
}

// Offset of the first `needle` in `text` at or after `from`, or npos. memchr finds the candidates
// by the needle's first byte that is not a line end: the markers' first letters are rare in a map,
// line ends are everywhere.
std::size_t find_literal(std::string_view text, std::string_view needle, std::size_t from) {
  const std::size_t k = needle.find_first_not_of('\n');
  const char anchor = needle[k];
  while (from + needle.size() <= text.size()) {
    const std::size_t last = text.size() - needle.size();  // the last offset a match may have
    const void* hit = std::memchr(text.data() + from + k, anchor, last - from + 1);
    if (!hit) return std::string_view::npos;
    const std::size_t at = static_cast<const char*>(hit) - text.data() - k;
    if (std::memcmp(text.data() + at, needle.data(), needle.size()) == 0) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// The group of "START([\s\S]+?)END" (first_end) or "START([\s\S]+)END" in `text`, for its
// earliest match. The earliest match starts at the first START: when no END follows that one, none
// follows a later one. The group holds at least one character; markers begin with a whole character
// and the text is UTF-8, so an END that starts after the group's first byte leaves it one.
std::optional<std::string_view> between(std::string_view text, const Markers& m, bool first_end) {
  const std::size_t start = find_literal(text, m.start, 0);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t group = start + m.start.size();
  std::size_t end = std::string_view::npos;
  if (first_end) {
    end = find_literal(text, m.end, group + 1);
  } else {
    for (std::size_t at = find_literal(text, m.end, group + 1); at != std::string_view::npos;
         at = find_literal(text, m.end, at + 1))
      end = at;
  }
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(group, end - group);
}

}  // namespace

Result<std::optional<std::string_view>> cut_section(std::string_view map_text,
                                                    MarkerSection section) {
  const SectionMarkers& m = markers(section);
  if (auto english = between(map_text, m.english, m.first_end)) return english;
  return between(map_text, m.chinese, m.first_end);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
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
