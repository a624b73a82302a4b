#pragma once
// The file drop target of the analysis pages. A memory page sets one of its own kind on its report
// view, the overview page one of kind `overview` on its bars and treemap; the cross-reference page
// sets one of kind `crt` on the notebook, so that a drop anywhere else in the notebook starts a
// cross-reference analysis.

#include <wx/dnd.h>
#include <wx/string.h>

enum class DropKind { crt, afile, ofile, overview };

// What a drop asks of the page that a target serves. Called on the GUI thread.
class MapFileDropClient {
 public:
  virtual ~MapFileDropClient() = default;
  // A map file was dropped: `folder` is everything before the path's last separator, `name` the rest.
  virtual void on_map_file_dropped(DropKind kind, const wxString& folder, const wxString& name) = 0;
};

// Splits a dropped path by the platform's path rules into its folder and its file name.
void split_dropped_path(const wxString& path, wxString& folder, wxString& name);

class FileDropTarget : public wxFileDropTarget {
 public:
  // The window on which the target is set owns it; `frame` is not owned and outlives that window.
  FileDropTarget(MapFileDropClient* frame, DropKind type) : frame(frame), type(type) {}

  // Takes the first dropped path only; the drop position, the extension and whether the file exists
  // are not looked at: a job starts for whatever was dropped, and reports nothing if it cannot read it.
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

  MapFileDropClient* frame;
  DropKind type;
};
