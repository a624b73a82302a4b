#include "build/member_path.h"

namespace build {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of the part that starts at `pos`: up to the next separator or the end.
std::size_t part_length(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && !is_separator(text[end])) ++end;
  return end - pos;
}

}  // namespace

std::string member_relative_path(std::string_view name) {
  std::size_t pos = 0;
  if (name.size() >= 3 && is_separator(name[0]) && is_separator(name[1]) &&
      !is_separator(name[2])) {
    // Share prefix: the two separators, the server, a separator, the share.
    pos = 2;
    pos += part_length(name, pos);
    if (pos < name.size()) ++pos;
    pos += part_length(name, pos);
  } else if (name.size() >= 2 && is_drive_letter(name[0]) && name[1] == ':') {
    pos = 2;
  }

  std::string path;
  while (pos < name.size()) {
    if (is_separator(name[pos])) {
      ++pos;
      continue;
    }
    const std::size_t length = part_length(name, pos);
    const std::string_view part = name.substr(pos, length);
    pos += length;
    if (part == "." || part == "..") continue;
    if (path.empty()) {
      // A drive prefix behind dropped separators or dot parts ("\\C:", "../C:x") would start the
      // path anew as a drive on Windows: it goes too.
      std::string_view rest = part;
      while (rest.size() >= 2 && is_drive_letter(rest[0]) && rest[1] == ':') rest.remove_prefix(2);
      if (rest.empty() || rest == "." || rest == "..") continue;
      path.append(rest);
      continue;
    }
    path.push_back('/');
    path.append(part);
  }
  return path;
}

bool is_folder_member(std::string_view name) { return !name.empty() && is_separator(name.back()); }

}  // namespace build
