#include "pages/memory_map_page.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include "gui/wx_path.h"
#include "pages/posted_report_page.h"

namespace pages {

PageMap::PageMap(wxWindow* parent, mapfile::ReportKind kind, std::filesystem::path mapdir)
    : wxPanel(parent),
      start_job(mapfile::ParseMapFile::start),
      kind(kind),
      mapdir(std::move(mapdir)),
      link_(std::make_shared<PageLink>(PageLink{this})) {
  SetBackgroundColour(wxColour("#EEEEEE"));

  // Created in Tab order.
  button_open = new wxButton(this, wxID_ANY, "Choose File", wxDefaultPosition, wxSize(100, 30));
  button_sort = new wxButton(this, wxID_ANY, "Reorder", wxDefaultPosition, wxSize(100, 30));
  choice_sort = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(120, 30));
  html = new ReportView(this, wxID_ANY, wxDefaultPosition, wxSize(1220, 620));
  // Drops on the report view start this page's report; drops elsewhere fall to the notebook.
  html->SetDropTarget(new FileDropTarget(
      this, kind == mapfile::ReportKind::afile ? DropKind::afile : DropKind::ofile));

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(button_open, 0, wxALIGN_LEFT | wxLEFT, 0);
  buttons->Add(choice_sort, 0, wxALIGN_LEFT | wxLEFT, 10);
  buttons->Add(button_sort, 0, wxALIGN_LEFT | wxLEFT, 10);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(html, 1, wxEXPAND | wxALL, 10);
  sizer->Add(buttons, 0, wxALIGN_LEFT | wxALL, 10);
  SetSizer(sizer);

  button_open->Bind(wxEVT_BUTTON, &PageMap::OnButton_open, this);
  button_sort->Bind(wxEVT_BUTTON, &PageMap::OnButton_sort, this);
}

PageMap::~PageMap() { link_->page = nullptr; }

void PageMap::OnButton_open(wxCommandEvent&) {
  wxFileDialog dialog(this, "choose map file", gui::to_wx(mapdir), "", "*.map", wxFD_OPEN);
  if (dialog.ShowModal() != wxID_OK) return;
  // The folder and name of the chosen path: GetDirectory() is the folder the dialog was showing,
  // which is not the file's when the user typed a path into it.
  wxString folder, name;
  split_dropped_path(dialog.GetPath(), folder, name);
  open_map_file(folder, name);
}

void PageMap::open_map_file(const wxString& folder, const wxString& name) {
  filedir = folder;
  filename = name;
  start_report("module");
}

void PageMap::on_map_file_dropped(DropKind, const wxString& folder, const wxString& name) {
  // The target on the report view is of this page's kind.
  open_map_file(folder, name);
}

void PageMap::OnButton_sort(wxCommandEvent&) {
  if (filedir.empty() || filename.empty()) return;
  // The empty text when nothing is selected: the job then selects the first key.
  start_report(choice_sort->GetStringSelection());
}

void PageMap::start_report(const wxString& sort_key) {
  const std::string name = filename.utf8_string();
  start_job(mapfile::ParseMapFile(posted_report_page(link_, name), filedir.utf8_string(), name,
                                  kind, mapdir, sort_key.utf8_string()));
}

}  // namespace pages
