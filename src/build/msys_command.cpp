/*
 * Builds the Windows argument list in stages: the folder becomes an MSYS path, is quoted as one
 * word, and joins the command text given to bash.
 */
#include "build/msys_command.h"

#include <algorithm>

namespace build {

std::optional<std::string> msys_path(std::string_view folder) {
  constexpr std::string_view home = "/home/root/";
  std::string path(folder);
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::size_t at = path.find(home);
  if (at == std::string::npos) return std::nullopt;
  return std::string(home) + path.substr(at + home.size());
}

std::string quote_for_bash(std::string_view text) {
  std::string word = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote closes, an escaped one follows and
    // a new one opens: a'b becomes 'a'\''b'.
    if (c == '\'')
      word += "'\\''";
    else
      word += c;
  }
  word += '\'';
  return word;
}

std::string bash_make_command(std::string_view msys_folder) {
  return "make -j4 -C " + quote_for_bash(msys_folder);
}

std::vector<std::string> bash_make_arguments(std::string_view msys_folder) {
  return {"bash", "-c", bash_make_command(msys_folder)};
}

}  // namespace build
