#pragma once
// The build command on Windows, where `make` runs inside the MSYS2 tree beside the tool and sees
// the build tree `zipdir` as /home/root. Pure functions, used on Windows and tested everywhere. No
// wxWidgets here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace build {

// The form under which the MSYS2 programs see `folder` (UTF-8): every "\" turned into "/", then
// "/home/root/" followed by everything after the first "/home/root/" (exact case). nullopt when
// there is none, as for the build tree itself ("...\home\root" has no separator after it).
std::optional<std::string> msys_path(std::string_view folder);

// `text` as one bash word that bash takes literally, whatever it holds: in single quotes, each
// single quote written as '\''.
std::string quote_for_bash(std::string_view text);

// The command text that bash runs for a build: make with four parallel jobs in `msys_folder`,
// which is quoted so that no folder name can change the command.
std::string bash_make_command(std::string_view msys_folder);

// The argument list of the Windows build: bash with its option for running a command text, and
// that text as one argument.
std::vector<std::string> bash_make_arguments(std::string_view msys_folder);

}  // namespace build
