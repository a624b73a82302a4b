/*
 * Writes the commands' messages and output and returns the matching exit status, so that a command
 * can end with `return failure(...)`.
 */
#include "cli/command_line.h"

#include <cstdio>

namespace cli {

int usage_error(std::string_view command, std::string_view what) {
  // A string_view need not end in a null byte, so each is printed with its length.
  std::fprintf(stderr, "parsetool-cli %.*s: %.*s (see parsetool-cli %.*s --help)\n",
               int(command.size()), command.data(), int(what.size()), what.data(),
               int(command.size()), command.data());
  return exit_usage;
}

int failure(std::string_view reason) {
  std::fprintf(stderr, "parsetool-cli: %.*s\n", int(reason.size()), reason.data());
  return exit_failed;
}

void note(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

int print(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush runs even after a short write, and both must succeed: buffered text may fail only
  // when flushed.
  return std::fflush(stdout) == 0 && written ? exit_done : exit_failed;
}

std::optional<Format> parse_format(std::string_view name, bool html_too) {
  if (name == "txt") return Format::txt;
  if (name == "csv") return Format::csv;
  if (name == "json") return Format::json;
  if (name == "html" && html_too) return Format::html;
  return std::nullopt;
}

}  // namespace cli
