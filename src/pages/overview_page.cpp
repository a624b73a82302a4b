/*
 * Builds the overview page and takes a map file from its choice to its display. open_map_file()
 * gives the job a PostedOverviewPage, whose calls return through post() to show_notice(),
 * show_overview() or show_failure() on the GUI thread. A new overview is kept in result_, from
 * which select_region() feeds the treemap and ask_why() starts its background analysis. That
 * answer comes back through post() too, and why_request_ decides whether it is still wanted.
 */
#include "pages/overview_page.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include "gui/gui_thread.h"
#include "gui/job_thread.h"
#include "gui/wx_path.h"

namespace pages {

// Held through shared_ptr by the page and by the calls under way, so it can still be read after
// the page is destroyed.
struct OverviewLink {
  PageOverview* page = nullptr;  // read and written on the GUI thread only
};

namespace {

// Runs `call` on the GUI thread, after the calls posted before it, while the page exists.
void post(const std::shared_ptr<OverviewLink>& link, std::function<void(PageOverview&)> call) {
  gui::post_to_gui_thread([link, call = std::move(call)] {
    gui::assert_gui_thread();
    // Tested when the call runs, not when it is posted, because the page can be destroyed in
    // between.
    if (link->page) call(*link->page);
  });
}

// An OverviewPage for jobs, any thread: every call is posted to the page.
class PostedOverviewPage final : public mapfile::OverviewPage {
 public:
  explicit PostedOverviewPage(std::shared_ptr<OverviewLink> link) : link_(std::move(link)) {}

  void show_notice(std::string text) override {
    // The text crosses threads as a std::string and becomes a wxString only on the GUI thread.
    post(link_, [text = std::move(text)](PageOverview& p) {
      p.show_notice(wxString::FromUTF8(text));
    });
  }
  void show_overview(std::shared_ptr<const mapfile::OverviewResult> result) override {
    post(link_, [result = std::move(result)](PageOverview& p) { p.show_overview(result); });
  }
  void show_failure(std::string reason) override {
    post(link_, [reason = std::move(reason)](PageOverview& p) {
      p.show_failure(wxString::FromUTF8(reason));
    });
  }

 private:
  std::shared_ptr<OverviewLink> link_;
};

const char* const why_hint =
    "Right-click an archive member or a symbol in the treemap to see why the linker took it.";

}  // namespace

// In the constructor's body the name mapdir means the parameter, which has been moved from by
// then; the member needs this->mapdir.
PageOverview::PageOverview(wxWindow* parent, std::filesystem::path mapdir)
    : wxPanel(parent),
      start_job(mapfile::OverviewJob::start),
      run_in_background(gui::start_detached),
      mapdir(std::move(mapdir)),
      link_(std::make_shared<OverviewLink>(OverviewLink{this})) {
  SetBackgroundColour(wxColour("#EEEEEE"));

  // Created in Tab order.
  bars_heading = new RegionBarsHeading(this);
  bars = new RegionBars(this);
  treemap = new TreemapView(this);
  why_caption = new wxStaticText(this, wxID_ANY, "Why is it here?");
  why = new wxTextCtrl(this, wxID_ANY, why_hint, wxDefaultPosition, wxSize(-1, 72),
                       wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  button_open = new wxButton(this, wxID_ANY, "Choose File", wxDefaultPosition, wxSize(100, 30));
  notice = new wxStaticText(this, wxID_ANY, "");
  treemap->show_message("Choose a map file, or drop one here, to see what fills its memory.");

  // Drops on the bars and the treemap start this page's overview; drops elsewhere fall to the
  // notebook.
  bars->SetDropTarget(new FileDropTarget(this, DropKind::overview));
  // A second object rather than the one given to the bars: a window owns its drop target and
  // deletes it.
  treemap->SetDropTarget(new FileDropTarget(this, DropKind::overview));

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(button_open, 0, wxALIGN_CENTER_VERTICAL, 0);
  buttons->Add(notice, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(bars_heading, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  sizer->Add(bars, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  // The only item with a vertical proportion, so the treemap takes whatever height the other rows
  // leave.
  sizer->Add(treemap, 1, wxEXPAND | wxALL, 10);
  sizer->Add(why_caption, 0, wxLEFT | wxRIGHT, 10);
  sizer->Add(why, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizer(sizer);
  // Has to follow SetSizer(), since it ends in a Layout() that arranges the children through the
  // sizer.
  fit_bars();

  button_open->Bind(wxEVT_BUTTON, &PageOverview::OnButton_open, this);
  bars->Bind(wxEVT_LISTBOX, &PageOverview::OnRegionSelected, this);
  treemap->Bind(wxEVT_RIGHT_UP, &PageOverview::OnTreemapRightUp, this);
  Bind(wxEVT_CHAR_HOOK, &PageOverview::OnCharHook, this);
}

PageOverview::~PageOverview() { link_->page = nullptr; }

void PageOverview::OnButton_open(wxCommandEvent&) {
  wxFileDialog dialog(this, "choose map file", gui::to_wx(mapdir), "", "*.map", wxFD_OPEN);
  if (dialog.ShowModal() != wxID_OK) return;
  // Folder and name from the full path: a path typed into the dialog may lie elsewhere than the
  // folder the dialog was showing.
  wxString folder, name;
  split_dropped_path(dialog.GetPath(), folder, name);
  open_map_file(folder, name);
}

void PageOverview::open_map_file(const wxString& folder, const wxString& name) {
  // Stored before the job starts, because show_failure() builds its message from filename.
  filedir = folder;
  filename = name;
  start_job(mapfile::OverviewJob(std::make_shared<PostedOverviewPage>(link_),
                                 folder.utf8_string(), name.utf8_string()));
}

// The kind needs no check: both drop targets made in the constructor are DropKind::overview.
void PageOverview::on_map_file_dropped(DropKind, const wxString& folder, const wxString& name) {
  open_map_file(folder, name);
}

void PageOverview::show_notice(const wxString& text) { notice->SetLabel(text); }

void PageOverview::show_overview(std::shared_ptr<const mapfile::OverviewResult> result) {
  result_ = std::move(result);
  ++why_request_;  // an answer still on its way belongs to the map shown before
  why->ChangeValue(why_hint);
  const mapfile::Overview& overview = result_->overview;
  bars->set_regions(overview.regions);
  fit_bars();
  notice->SetLabel(wxString::FromUTF8(result_->map_name));
  if (overview.regions.empty()) {
    treemap->show_message(wxString::FromUTF8(result_->map_name) +
                          " has no memory regions: its memory configuration names none besides "
                          "GNU ld's default region.");
    return;
  }
  // The region with the most bytes first.
  std::size_t largest = 0;
  // Index 0 exists because an empty list has returned above. With 3312, 2956 and 256 bytes used,
  // index 0 stays the largest; among equal regions the earlier one wins.
  for (std::size_t i = 1; i < overview.regions.size(); ++i)
    if (overview.regions[i].used > overview.regions[largest].used) largest = i;
  select_region(largest);
}

void PageOverview::show_failure(const wxString& reason) {
  // With no result, select_region() and ask_why() return at once, so nothing of the former map can
  // be chosen after a failure.
  result_.reset();
  ++why_request_;
  why->ChangeValue(why_hint);
  bars->set_regions({});
  fit_bars();
  const wxString text = "Could not make the overview of " + filename + ": " + reason;
  notice->SetLabel(text);
  treemap->show_message(text);
}

void PageOverview::select_region(std::size_t index) {
  // One index serves the regions, their bars and the treemaps, so all three must keep the same
  // order.
  if (!result_ || index >= result_->overview.treemaps.size()) return;
  bars->SetSelection(int(index));
  // The second argument points into the result and is valid only while that lives, so the
  // shared_ptr is passed along with it.
  treemap->show(result_, &result_->overview.treemaps[index]);
}

void PageOverview::OnRegionSelected(wxCommandEvent& event) {
  // The selection is negative when no row is selected, and must not reach the cast to an unsigned
  // index.
  if (event.GetSelection() >= 0) select_region(std::size_t(event.GetSelection()));
}

void PageOverview::ask_why(const wxPoint& point) {
  if (!result_) return;
  const auto target = treemap->why_target_at(point);
  if (!target) {
    why->ChangeValue(why_hint);
    return;
  }
  // If the count stood at 4, this question is number 5. Asking about another cell or showing
  // another map makes it 6, and answer 5 is then dropped when it arrives.
  const std::uint64_t request = ++why_request_;
  // Copied as strings, because another map may replace the cells while the background thread is
  // still working.
  const std::string name = target->cell->why_name;
  const std::string member = target->member ? target->member->why_name : std::string();
  why->ChangeValue(wxString::FromUTF8(name) + " ...");
  // Captures the link and not `this`, since the page may be destroyed during the analysis.
  run_in_background([link = link_, text = result_->map_text, name, member, request] {
    std::string answer = mapfile::why_it_is_here(*text, name, member);
    post(link, [answer = std::move(answer), request](PageOverview& p) {
      // Compared on the GUI thread, where why_request_ is also changed, so the counter needs no
      // lock.
      if (request == p.why_request_) p.why->ChangeValue(wxString::FromUTF8(answer));
    });
  });
}

void PageOverview::OnTreemapRightUp(wxMouseEvent& event) { ask_why(event.GetPosition()); }

void PageOverview::OnCharHook(wxKeyEvent& event) {
  // Backspace zooms out wherever the focus is on the page: no text on it can be edited.
  if (event.GetKeyCode() == WXK_BACK && treemap->zoom_out()) return;
  // Passes on other keys, and a Backspace that zoom_out() did not use; otherwise the hook would
  // swallow them before the focused control sees them.
  event.Skip();
}

void PageOverview::fit_bars() {
  // Keeps the height between one and six rows: 0 regions still get 1 row, 3 get 3, and 9 get 6.
  const std::size_t rows = std::max<std::size_t>(1, std::min<std::size_t>(6, bars->GetItemCount()));
  bars->SetMinSize(wxSize(-1, bars->height_for(rows)));
  // A new minimum size moves nothing by itself; the layout gives the bars their height and the
  // treemap the rest.
  Layout();
}

}  // namespace pages
