/*
 * Finds the folder of the running executable, derives the tool's paths from it and publishes them
 * once for the whole process. start_tool_folders() drives the sequence: locate, compute, make sure
 * the map folder exists, set PATH where the platform calls for it, then install. A failure in
 * locating or creating returns before PATH or the shared state has changed. Later code reads the
 * result through tool_folders(); reading before the install, or installing twice, aborts. The
 * shared value has no lock, so start-up must finish before other threads read it.
 */
#include "app/tool_folders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

// Joins by text rather than with path::operator/ so that the Windows layout can be computed, and
// tested, on any host: operator/ would join with the host's separator.
fs::path join(const fs::path& base, std::string_view relative, Platform platform) {
  using char_type = fs::path::value_type;
  const char_type separator = platform == Platform::windows ? char_type('\\') : char_type('/');
  auto is_separator = [platform](char_type c) {
    // On Windows both slashes separate; elsewhere a backslash is an ordinary character in a file
    // name.
    return c == char_type('/') || (platform == Platform::windows && c == char_type('\\'));
  };

  fs::path::string_type text = base.native();
  // Avoids a doubled separator: "C:\" with "map" gives "C:\map", and so does "C:" followed by the
  // added one.
  if (text.empty() || !is_separator(text.back())) text.push_back(separator);
  for (char c : relative) text.push_back(c == '/' ? separator : char_type(c));
  return fs::path(std::move(text));
}

// A path as UTF-8 text for a message line.
std::string display(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Empty until install_tool_folders() fills it. Being local to a function, it is constructed on
// first use, whatever the order of static initialisation.
std::optional<ToolFolders>& installed() {
  static std::optional<ToolFolders> folders;
  return folders;
}

[[noreturn]] void fail_fast(const char* what) {
  std::fprintf(stderr, "parsetool: internal error: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

// Replaces the whole variable; nothing of the previous value is kept.
void set_path_variable(const fs::path::string_type& value) {
#ifdef _WIN32
  // Both the Win32 environment block (inherited by CreateProcess children) and the C runtime's
  // copy (seen by getenv) get the new value.
  SetEnvironmentVariableW(L"PATH", value.c_str());
  _wputenv_s(L"PATH", value.c_str());
#else
  ::setenv("PATH", value.c_str(), 1);
#endif
}

// Works on text alone and never touches the disk, so the folders named here need not exist.
ToolFolders compute_tool_folders(const fs::path& tool_folder, Platform platform) {
  ToolFolders folders;
  folders.app_path = tool_folder;
  folders.homedir = tool_folder;
  folders.mapdir = join(tool_folder, "map", platform);
  folders.zipdir = join(tool_folder, "msys64/home/root", platform);
  folders.makedir = join(tool_folder, "msys64/usr/bin", platform);
  if (platform == Platform::windows) {
    folders.toolchain = join(tool_folder, "msys64/toolchain/toolchain.mk", platform);
  }
  folders.map_file_tmp = join(tool_folder, "map/map_file_tmp.txt", platform);
  folders.map_file_func = join(tool_folder, "map/map_file_func.txt", platform);
  folders.map_file_parse = join(tool_folder, "map/map_file_parse.txt", platform);
  return folders;
}

// No value means that PATH stays as it is. On Windows the result is `makedir` alone, with no other
// entries.
std::optional<fs::path::string_type> tools_path_variable(Platform platform,
                                                         const fs::path& makedir) {
  if (platform != Platform::windows) return std::nullopt;
  return makedir.native();
}

mapfile::Result<fs::path> executable_folder() {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (length == 0) {
      return mapfile::Failure{"cannot find the program's own file (error " +
                              std::to_string(GetLastError()) + ")"};
    }
    // A full buffer means the path was cut off, since a complete one is reported without its
    // terminator and is therefore shorter. The size doubles from 260 to 520, 1040 and so on until
    // it fits.
    if (length < buffer.size()) {
      buffer.resize(length);
      return fs::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);  // truncated: try again with room for a long path
  }
#else
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return mapfile::Failure{"cannot find the program's own file through /proc/self/exe: " +
                            error.message()};
  }
  return executable.parent_path();
#endif
}

mapfile::Status ensure_map_folder(const fs::path& mapdir) {
  const std::string prefix = "cannot create the map folder " + display(mapdir) + ": ";
  std::error_code error;
  const fs::file_status status = fs::status(mapdir, error);
  // The status decides, not `error`, which may be set merely because the folder is missing. Links
  // are followed, so a link to a folder is accepted.
  if (fs::is_directory(status)) return mapfile::ok_status();
  if (fs::exists(status)) {
    return mapfile::Failure{prefix + "a file of that name is in the way"};
  }
  fs::create_directories(mapdir, error);
  if (error) return mapfile::Failure{prefix + error.message()};
  // Looks at the disk again because create_directories() also returns false, without an error, for
  // a folder that already exists.
  if (!fs::is_directory(mapdir, error)) {
    return mapfile::Failure{prefix + "it is not a folder after creating it"};
  }
  return mapfile::ok_status();
}

void install_tool_folders(ToolFolders folders) {
  if (installed()) fail_fast("the tool folders are installed twice");
  installed() = std::move(folders);
}

// The reference stays valid for the rest of the process, because the value is installed only once.
const ToolFolders& tool_folders() {
  if (!installed()) fail_fast("the tool folders are read before start-up installed them");
  return *installed();
}

mapfile::Status start_tool_folders() {
  auto tool_folder = executable_folder();
  if (!tool_folder) return tool_folder.failure();

  ToolFolders folders = compute_tool_folders(*tool_folder, host_platform());
  if (auto made = ensure_map_folder(folders.mapdir); !made) return made;

  // Must come before the install, which moves `folders` away.
  if (auto path = tools_path_variable(host_platform(), folders.makedir)) set_path_variable(*path);

  install_tool_folders(std::move(folders));
  return mapfile::ok_status();
}

}  // namespace app
