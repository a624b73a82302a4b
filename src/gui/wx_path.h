#pragma once
// Paths of the tool folders as wxWidgets texts, for dialogs and the file manager.

#include <wx/string.h>

#include <filesystem>

namespace gui {

// The path as the file system names it: wide on Windows, the file-name encoding elsewhere.
inline wxString to_wx(const std::filesystem::path& path) {
#ifdef _WIN32
  return wxString(path.native());
#else
  return wxString(path.c_str(), *wxConvFileName);
#endif
}

// A path typed or chosen in a dialog, for the file system.
inline std::filesystem::path to_path(const wxString& text) {
#ifdef _WIN32
  return std::filesystem::path(text.ToStdWstring());
#else
  return std::filesystem::path(std::string(text.fn_str()));
#endif
}

}  // namespace gui
