#pragma once
// The tool folders: every file the tool keeps, and every build tool it runs, lives below the folder
// that holds the program's executable (the tool folder). The working directory, the command line
// and the environment play no part in finding them.
//
// Lifecycle: start-up computes the folders, creates `map` and installs them once, before the GUI
// exists and before any job thread starts. From then on they are read-only, so any thread may read
// them through tool_folders() without a lock.
//
// No wxWidgets here: the folder rules are tested without a display.

#include <filesystem>
#include <optional>

#include "mapfile/result.h"

namespace app {

enum class Platform { posix, windows };

constexpr Platform host_platform() {
#ifdef _WIN32
  return Platform::windows;
#else
  return Platform::posix;
#endif
}

// All paths are absolute as long as the tool folder is. Each is the tool folder joined with a fixed
// relative part; on Windows the join uses backslashes throughout (the parts are written here with
// forward slashes and turned into backslashes), elsewhere forward slashes. The tool folder itself
// is taken as given, and a separator already ending it is not doubled.
struct ToolFolders {
  std::filesystem::path app_path;        // the tool folder
  std::filesystem::path homedir;         // the same folder, opened by "Open Tool Folder"
  std::filesystem::path mapdir;          // map: intermediate files and reports
  std::filesystem::path zipdir;          // msys64/home/root: the SDK build tree
  std::filesystem::path makedir;         // msys64/usr/bin: the MSYS2 tools, PATH on Windows
  std::filesystem::path toolchain;       // msys64/toolchain/toolchain.mk; empty except on Windows
  std::filesystem::path map_file_tmp;    // map/map_file_tmp.txt
  std::filesystem::path map_file_func;   // map/map_file_func.txt
  std::filesystem::path map_file_parse;  // map/map_file_parse.txt
};

// The folders of a tool installed in `tool_folder` on `platform`. Pure: touches no file.
ToolFolders compute_tool_folders(const std::filesystem::path& tool_folder, Platform platform);

// What the process's PATH becomes on `platform`: on Windows `makedir` alone, so every child process
// finds the MSYS2 tools and nothing else; elsewhere nullopt, PATH is left as it was.
std::optional<std::filesystem::path::string_type> tools_path_variable(
    Platform platform, const std::filesystem::path& makedir);

// Makes `value` the process's PATH, both for the C runtime (getenv) and for every child process
// started afterwards. Start-up calls it on Windows only, with tools_path_variable()'s value.
void set_path_variable(const std::filesystem::path::string_type& value);

// The folder of the running executable (/proc/self/exe on Linux, the module file on Windows).
mapfile::Result<std::filesystem::path> executable_folder();

// Makes sure `mapdir` is a folder, creating it with any missing parents. An existing folder is left
// as it is, contents included. The failure's reason is one line that names the path.
mapfile::Status ensure_map_folder(const std::filesystem::path& mapdir);

// Makes `folders` the process's tool folders. Called once per process, before any thread that reads
// them starts; a second call is a programming error and aborts.
void install_tool_folders(ToolFolders folders);

// The installed tool folders. Reading them before install_tool_folders() aborts.
const ToolFolders& tool_folders();

// Start-up, before any window: finds the tool folder, creates `map`, applies the PATH rule and
// installs the folders. On failure nothing is installed and the reason is one line for stderr.
mapfile::Status start_tool_folders();

}  // namespace app
