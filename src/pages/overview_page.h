#pragma once
// The overview page (the " Overview " tab): how full each memory region of a map is, and what
// fills it. From top to bottom: the region bars, the treemap of the region selected in them,
// "Why is it here?" with the why-linked chain of the member or symbol last right-clicked in the
// treemap, and the button row with "Choose File" and the page's notice.
//
// A map file chosen in the dialog or dropped on the bars or the treemap starts an overview job;
// the page shows what the job posts: its notice, then the overview (the largest region selected)
// or the reason it failed. The why-linked analysis reads the whole map text, so it runs on a thread
// of its own as well and posts its answer; only the answer to the last right-click is shown.
//
// GUI thread only. Jobs reach the page through calls posted to the GUI thread, through a link
// that the page clears when it goes, so a call posted for a destroyed page does nothing.

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "mapfile/overview/overview_job.h"
#include "pages/file_drop_target.h"
#include "pages/region_bars.h"
#include "pages/treemap_view.h"

namespace pages {

struct OverviewLink;

class PageOverview : public wxPanel, public MapFileDropClient {
 public:
  // `mapdir` is where the file dialog starts.
  PageOverview(wxWindow* parent, std::filesystem::path mapdir);
  ~PageOverview() override;

  // Starts an overview job; replaceable so that tests see which jobs start. Defaults to
  // mapfile::OverviewJob::start, which runs the job on a thread of its own.
  std::function<void(mapfile::OverviewJob)> start_job;
  // Runs the why-linked analysis off the GUI thread; replaceable for tests. Defaults to a
  // detached thread.
  std::function<void(std::function<void()>)> run_in_background;

  // Remembers the map file `name` in `folder` and starts its overview: what "Choose File" does
  // once the dialog is confirmed.
  void open_map_file(const wxString& folder, const wxString& name);
  void on_map_file_dropped(DropKind kind, const wxString& folder, const wxString& name) override;

  // What a job shows; called on the GUI thread.
  void show_notice(const wxString& text);
  void show_overview(std::shared_ptr<const mapfile::OverviewResult> result);
  void show_failure(const wxString& reason);

  // Shows the treemap of region `index` of the overview shown, and selects its bar.
  void select_region(std::size_t index);
  // Asks why the member or symbol at `point` of the treemap is in the map: what a right-click
  // does. The answer replaces the why panel's text when it arrives.
  void ask_why(const wxPoint& point);

  const mapfile::OverviewResult* result() const { return result_.get(); }

  const std::filesystem::path mapdir;
  wxString filedir;   // folder of the map file chosen or dropped last
  wxString filename;  // its name

  RegionBarsHeading* bars_heading = nullptr;
  RegionBars* bars = nullptr;
  TreemapView* treemap = nullptr;
  wxStaticText* why_caption = nullptr;  // "Why is it here?"
  wxTextCtrl* why = nullptr;            // the chain, read-only
  wxButton* button_open = nullptr;      // "Choose File"
  wxStaticText* notice = nullptr;       // the job's notice, the map shown, or why it failed

 private:
  void OnButton_open(wxCommandEvent& event);
  void OnRegionSelected(wxCommandEvent& event);
  void OnTreemapRightUp(wxMouseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void fit_bars();

  std::shared_ptr<const mapfile::OverviewResult> result_;
  std::uint64_t why_request_ = 0;  // the last question asked; older answers are dropped
  std::shared_ptr<OverviewLink> link_;
};

}  // namespace pages
