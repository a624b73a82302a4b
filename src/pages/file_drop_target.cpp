#include "pages/file_drop_target.h"

#include "mapfile/reader/path_rules.h"

void split_dropped_path(const wxString& path, wxString& folder, wxString& name) {
  std::string utf8 = path.utf8_string();
  std::string_view base = mapfile::base_name(utf8);
  std::size_t cut = utf8.size() - base.size();
  // The folder is everything before the last separator; a root ("/", "C:\\") keeps its separator
  // so that joining it with the name gives the dropped path again.
  std::string dir = utf8.substr(0, cut);
  const bool ends_in_separator =
      !dir.empty() && (dir.back() == '/' || (mapfile::native_path_style ==
                                                 mapfile::PathStyle::windows &&
                                             dir.back() == '\\'));
  if (ends_in_separator && dir.size() > 1 && dir[dir.size() - 2] != ':') dir.pop_back();
  folder = wxString::FromUTF8(dir);
  name = wxString::FromUTF8(std::string(base));
}

bool FileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames) {
  if (filenames.empty()) return true;
  wxString folder, name;
  split_dropped_path(filenames[0], folder, name);
  frame->on_map_file_dropped(type, folder, name);
  return true;
}
