#pragma once
// The memory map pages: " Memory Map(.a) " (PageMap2, one row per archive) and " Memory Map(.o) "
// (PageMap3, one row per object file) are one design that differs only in its report kind. The user
// chooses a map file ("Choose File") or drops one on the report view; the page starts the report
// job for it, shows the pages the job posts, and runs the job again sorted by the key chosen in the
// sort choice ("Reorder").
//
// GUI thread only. Jobs reach the page solely through ReportPage calls posted to the GUI thread
// (see posted_report_page.h); the page never waits for a job.

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "mapfile/report/report_job.h"
#include "pages/file_drop_target.h"
#include "pages/report_view.h"

namespace pages {

struct PageLink;

class PageMap : public wxPanel, public MapFileDropClient {
 public:
  // `mapdir` is where the dialog starts and where the report files go.
  PageMap(wxWindow* parent, mapfile::ReportKind kind, std::filesystem::path mapdir);
  ~PageMap() override;

  // Starts a report job; replaceable so that tests see which jobs a request starts. Defaults to
  // mapfile::ParseMapFile::start, which runs the job on a thread of its own.
  std::function<void(mapfile::ParseMapFile)> start_job;

  // Remembers the map file `name` in `folder` and starts its report sorted by "module": what
  // "Choose File" does once the dialog is confirmed.
  void open_map_file(const wxString& folder, const wxString& name);

  // A map file dropped on the report view: remembered, and its report started, as if chosen.
  void on_map_file_dropped(DropKind kind, const wxString& folder, const wxString& name) override;

  const mapfile::ReportKind kind;
  const std::filesystem::path mapdir;
  wxString filedir;   // folder of the map file chosen or dropped last; empty at first
  wxString filename;  // its name, without folder

  wxButton* button_open = nullptr;  // "Choose File"
  wxButton* button_sort = nullptr;  // "Reorder"
  wxChoice* choice_sort = nullptr;  // filled by each report job with its sort keys
  ReportView* html = nullptr;       // the report view, with the page's drop target

  void OnButton_open(wxCommandEvent& event);
  void OnButton_sort(wxCommandEvent& event);

 private:
  void start_report(const wxString& sort_key);

  // Shared with the jobs' posted calls, which find the page through it while it exists.
  std::shared_ptr<PageLink> link_;
};

// Memory use per archive: kind afile.
class PageMap2 : public PageMap {
 public:
  PageMap2(wxWindow* parent, std::filesystem::path mapdir)
      : PageMap(parent, mapfile::ReportKind::afile, std::move(mapdir)) {}
};

// Memory use per object file: kind ofile.
class PageMap3 : public PageMap {
 public:
  PageMap3(wxWindow* parent, std::filesystem::path mapdir)
      : PageMap(parent, mapfile::ReportKind::ofile, std::move(mapdir)) {}
};

}  // namespace pages
