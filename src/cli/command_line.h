#pragma once
// What the commands of parsetool-cli share: their exit statuses, the one-line messages on standard
// error, and the output formats of --format.

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Exit statuses: done; the input is bad (or, for check, a region is over its budget); the command
// line is wrong.
inline constexpr int exit_done = 0;
inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;

// "parsetool-cli COMMAND: WHAT (see parsetool-cli COMMAND --help)" on standard error; returns
// exit_usage.
int usage_error(std::string_view command, std::string_view what);

// "parsetool-cli: REASON" on standard error; returns exit_failed.
int failure(std::string_view reason);

// Writes `line` and a line end to standard error, as it is: what the reader says of a map it read
// as GB18030 ("app.map is not UTF-8: read as GB18030"). A mapfile::ReadNote for every command.
void note(const std::string& line);

// Writes `text` to standard output and flushes it: exit_done, or exit_failed when it cannot be
// written (a closed pipe, a full disk).
int print(std::string_view text);

enum class Format { txt, csv, json, html };

// The format named `name` among "txt", "csv", "json" and, when `html_too`, "html".
std::optional<Format> parse_format(std::string_view name, bool html_too);

}  // namespace cli
