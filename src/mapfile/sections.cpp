#include "mapfile/sections.h"

#include "mapfile/pattern.h"

namespace mapfile {
namespace {

struct Markers {
  Pattern english;
  Pattern chinese;
};

const Markers& markers(MarkerSection section) {
  static const Markers archive_members{Pattern(R"(Archive member included([\s\S]+?)OUTPUT\()"),
                                       Pattern(R"(由于文件([\s\S]+?)OUTPUT\()")};
  static const Markers memory_map{Pattern(R"(Linker script and memory map([\s\S]+?)OUTPUT\()"),
                                  Pattern(R"(链结器命令稿和内存映射([\s\S]+?)OUTPUT\()")};
  static const Markers memory_configuration{
      Pattern("Attributes\n([\\s\\S]+)\nLinker script and memory map"),
      Pattern("属性\n([\\s\\S]+)\n链结器命令稿和内存映射")};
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

}  // namespace

Result<std::optional<std::string_view>> cut_section(std::string_view map_text,
                                                    MarkerSection section) {
  const Markers& m = markers(section);
  for (const Pattern* pattern : {&m.english, &m.chinese}) {
    auto match = pattern->first_match(map_text);
    if (!match) return match.failure();
    if (*match) return std::optional<std::string_view>((*match)->group(1));
  }
  return std::optional<std::string_view>();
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
