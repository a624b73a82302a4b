#include "mapfile/reader/path_rules.h"

namespace mapfile {
namespace {

bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of a Windows drive ("C:") or share ("\\server\share") prefix; 0 when there is none.
std::size_t windows_prefix_length(std::string_view path) {
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return 2;
  auto sep = [](char c) { return c == '/' || c == '\\'; };
  if (path.size() >= 2 && sep(path[0]) && sep(path[1])) {
    std::size_t i = 2;
    while (i < path.size() && !sep(path[i])) ++i;  // server
    if (i < path.size()) ++i;
    while (i < path.size() && !sep(path[i])) ++i;  // share
    return i;
  }
  return 0;
}

}  // namespace

std::string_view base_name(std::string_view path, PathStyle style) {
  if (style == PathStyle::windows) path.remove_prefix(windows_prefix_length(path));
  for (std::size_t i = path.size(); i > 0; --i)
    if (is_separator(path[i - 1], style)) return path.substr(i);
  return path;
}

std::string module_name(std::string_view module_text, PathStyle style) {
  const std::size_t first_open = module_text.find('(');
  if (first_open == std::string_view::npos) return std::string(base_name(module_text, style));
  // The usual member, "lib/libx.a(m.o)": one parenthesised part, which ends the text.
  if (module_text.back() == ')' &&
      module_text.find(')', first_open + 1) == module_text.size() - 1 &&
      module_text.find('\n', first_open + 1) == std::string_view::npos)
    return std::string(base_name(module_text.substr(0, first_open), style));
  std::string kept;
  kept.reserve(module_text.size());
  std::size_t i = 0;
  while (i < module_text.size()) {
    const std::size_t open = module_text.find('(', i);
    if (open == std::string_view::npos) {
      kept.append(module_text.substr(i));
      break;
    }
    kept.append(module_text.substr(i, open - i));
    std::size_t close = module_text.find_first_of(")\n", open + 1);
    if (close != std::string_view::npos && module_text[close] == ')') {
      i = close + 1;
      continue;
    }
    // No ")" before the line ends: no later "(" of the line has one either, so the rest of the
    // line stays as it is. Searching again from each of them would make a long run of "("
    // quadratic.
    const std::size_t line_end = close == std::string_view::npos ? module_text.size() : close;
    kept.append(module_text.substr(open, line_end - open));
    i = line_end;
  }
  return std::string(base_name(kept, style));
}

ArchiveMember split_archive_member(std::string_view file) {
  if (file.empty() || file.back() != ')') return {file, std::nullopt};
  std::size_t depth = 0;
  for (std::size_t i = file.size(); i > 0; --i) {
    char c = file[i - 1];
    if (c == '\n') break;
    if (c == ')') ++depth;
    if (c == '(' && --depth == 0) {
      if (i == 1) break;  // "(m.o)" alone names no archive
      return {file.substr(0, i - 1), file.substr(i, file.size() - 1 - i)};
    }
  }
  return {file, std::nullopt};
}

std::string member_name(std::string_view module_text, PathStyle style) {
  if (auto split = split_archive_member(module_text); split.member) return std::string(*split.member);
  return std::string(base_name(module_text, style));
}

}  // namespace mapfile
