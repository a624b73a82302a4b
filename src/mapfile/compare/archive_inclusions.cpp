#include "mapfile/compare/archive_inclusions.h"

#include "mapfile/reader/sections.h"
#include "mapfile/reader/whitespace.h"

namespace mapfile {
namespace {

// The "(" that opens the parenthesised part ending `text` (which ends with ")"), or npos when the
// parentheses do not balance.
std::size_t opening_of_last_group(std::string_view text) {
  int depth = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// "file (symbol)" or "(symbol)". The symbol is the parenthesised part at the end, found from the
// end: paths may hold parentheses of their own ("c:/program files (x86)/...") and C++ symbols
// blanks and parentheses ("f(int (*)(int))").
void parse_reason(std::string_view reason, ArchiveInclusion& inclusion) {
  std::size_t open = reason.back() == ')' ? opening_of_last_group(reason) : std::string_view::npos;
  if (open == std::string_view::npos) {
    // Parentheses that do not balance: the first " (" starts the symbol.
    open = reason.front() == '(' ? 0 : reason.find(" (");
    if (open != std::string_view::npos) open = reason.find('(', open);
  } else if (open > 0 && space_length_at(reason, open - 1) == 0) {
    open = std::string_view::npos;  // "lib.a(m.o)": a member, not a symbol
  }
  if (open == std::string_view::npos) {  // no symbol given
    inclusion.referrer = std::string(reason);
    return;
  }
  inclusion.referrer = std::string(trim_space(reason.substr(0, open)));
  std::string_view symbol = reason.substr(open + 1);
  if (!symbol.empty() && symbol.back() == ')') symbol.remove_suffix(1);
  inclusion.symbol = std::string(symbol);
}

bool is_indented(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

}  // namespace

Result<std::vector<ArchiveInclusion>> read_archive_inclusions(std::string_view map_text) {
  std::size_t heading = std::string_view::npos;
  for (std::string_view marker : {"Archive member included", "由于文件"}) {
    for (std::size_t at = map_text.find(marker); at != std::string_view::npos;
         at = map_text.find(marker, at + 1)) {
      if (at == 0 || map_text[at - 1] == '\n') {
        heading = at;
        break;
      }
    }
    if (heading != std::string_view::npos) break;
  }
  if (heading == std::string_view::npos)
    return Failure{"the map has no list of archive members included (was it linked with -Map?)"};

  std::vector<std::string_view> lines = split_lines(map_text.substr(heading));
  std::vector<ArchiveInclusion> inclusions;
  std::size_t i = 1;
  while (i < lines.size() && trim_space(lines[i]).empty()) ++i;  // the blank line under the heading
  for (; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (trim_space(line).empty() || is_indented(line)) break;  // the list ends at its blank line
    ArchiveInclusion inclusion;
    // A short member is padded with at least two blanks up to the reason's column.
    std::size_t gap = line.find("  ");
    if (gap != std::string_view::npos && !trim_space(line.substr(gap)).empty()) {
      inclusion.member = std::string(trim_space(line.substr(0, gap)));
      parse_reason(trim_space(line.substr(gap)), inclusion);
    } else {
      inclusion.member = std::string(trim_space(line));
      if (i + 1 < lines.size() && is_indented(lines[i + 1]) && !trim_space(lines[i + 1]).empty())
        parse_reason(trim_space(lines[++i]), inclusion);
    }
    inclusions.push_back(std::move(inclusion));
  }
  return inclusions;
}

}  // namespace mapfile
