/*
 * Builds the page's controls and turns button clicks into detached jobs. A click asks a
 * replaceable chooser for a path; an empty answer ends there, otherwise the path is shown in its
 * field and a job is started with the page as its notice target. The job's OnMessage call goes
 * through post_notice_ to the GUI thread, where present_notice shows it. Console messages take a
 * separate route, through RedirectText into the log.
 */
#include "build/page_generation.h"

#include <wx/colour.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>

#include <memory>

#include "app/tool_folders.h"
#include "build/call_after.h"
#include "build/generation_image.h"
#include "gui/job_thread.h"
#include "build/redirect_text.h"
#include "build/unzip.h"
#include "gui/wx_path.h"
#include "mapfile/output/console.h"

namespace build {

namespace fs = std::filesystem;

namespace {

// The strings come by value because this runs after OnMessage has returned, when the caller's own
// strings may be gone.
void show_notice_from_job(std::string type, std::string info) {
  present_notice(wxString::FromUTF8(type), wxString::FromUTF8(info));
}

}  // namespace

// The controls are children of the page, which destroys them with itself, so the raw pointers need
// no cleanup. The order of creation is also the order of the children and of tabbing.
PageGeneration::PageGeneration(wxWindow* parent)
    : wxPanel(parent),
      post_notice_(
          call_after(std::function<void(std::string, std::string)>(show_notice_from_job))) {
  choose_archive = [this] { return show_archive_dialog(); };
  choose_build_folder = [this] { return show_folder_dialog(); };

  SetBackgroundColour(wxColour("#EEEEEE"));

  display = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(500, 500),
                           wxTE_RICH | wxTE_MULTILINE | wxHSCROLL);
  text_zipfile =
      new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(500, -1), wxTE_LEFT);
  button_unzip = new wxButton(this, wxID_ANY, wxString::FromUTF8("选择解压文件"), wxDefaultPosition,
                              wxSize(120, 30));
  button_unzip->Bind(wxEVT_BUTTON, &PageGeneration::OnButton_unzip, this);
  text_compile =
      new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(500, -1), wxTE_LEFT);
  button_compile = new wxButton(this, wxID_ANY, wxString::FromUTF8("选择编译目录"),
                                wxDefaultPosition, wxSize(120, 30));
  button_compile->Bind(wxEVT_BUTTON, &PageGeneration::OnButton_compile, this);
  button_clear = new wxButton(this, wxID_ANY, wxString::FromUTF8("清空打印"), wxDefaultPosition,
                              wxSize(130, 30));
  button_clear->Bind(wxEVT_BUTTON, &PageGeneration::OnButton_clear, this);

  // From now on every console message of the program lands in the log.
  mapfile::install_console_sink(std::make_shared<RedirectText>(display));

  // The rows are added without wxEXPAND, so they keep their minimum width and the fields do not
  // grow with the page. The first row needs 500 + 10 + 120 + 10 + 130 = 770 pixels inside its
  // border. The log takes all the remaining height.
  auto* row1 = new wxBoxSizer(wxHORIZONTAL);
  row1->Add(text_zipfile, 1, wxALIGN_LEFT | wxTOP, 10);
  row1->Add(button_unzip, 0, wxALIGN_LEFT | wxTOP | wxLEFT, 10);
  row1->Add(button_clear, 0, wxALIGN_LEFT | wxTOP | wxLEFT, 10);
  auto* row2 = new wxBoxSizer(wxHORIZONTAL);
  row2->Add(text_compile, 1, wxALIGN_LEFT | wxTOP, 0);
  row2->Add(button_compile, 0, wxALIGN_LEFT | wxLEFT, 10);
  auto* page = new wxBoxSizer(wxVERTICAL);
  page->Add(row1, 0, wxALIGN_LEFT | wxALL, 10);
  page->Add(row2, 0, wxALIGN_LEFT | wxALL, 10);
  page->Add(display, 1, wxEXPAND | wxALL, 10);
  SetSizer(page);
}

void PageGeneration::OnMessage(const std::string& type, const std::string& info) {
  post_notice_(type, info);
}

std::optional<wxString> PageGeneration::show_archive_dialog() {
  wxFileDialog dialog(this, "Choose File", gui::to_wx(app::tool_folders().app_path), wxEmptyString,
                      "*.zip", wxFD_OPEN);
  if (dialog.ShowModal() == wxID_CANCEL) return std::nullopt;
  return dialog.GetPath();
}

std::optional<wxString> PageGeneration::show_folder_dialog() {
  wxDirDialog dialog(this, "Choose Folder", gui::to_wx(app::tool_folders().zipdir));
  if (dialog.ShowModal() == wxID_CANCEL) return std::nullopt;
  return dialog.GetPath();
}

void PageGeneration::OnButton_unzip(wxCommandEvent&) {
  if (auto path = choose_archive()) unzip_archive(*path);
}

void PageGeneration::OnButton_compile(wxCommandEvent&) {
  if (auto path = choose_build_folder()) compile_folder(*path);
}

// Lines that are posted but not yet appended still arrive after the clearing.
void PageGeneration::OnButton_clear(wxCommandEvent&) { display->Clear(); }

// The job gets the bare file name besides the full path: for /tmp/my sdk.zip that is "my sdk.zip".
// It also gets a plain pointer to the page, so the page must outlive the job's last OnMessage
// call.
void PageGeneration::unzip_archive(const wxString& path) {
  const wxFileName file(path);
  text_zipfile->SetValue(file.GetFullPath());
  auto job = std::make_shared<Unzip>(this, file.GetFullName().utf8_string(),
                                     gui::to_path(file.GetFullPath()), app::tool_folders().zipdir);
  // The closure shares ownership of the job and keeps it alive once this method has returned.
  gui::start_detached([job] { job->run(); });
}

void PageGeneration::compile_folder(const wxString& path) {
  text_compile->SetValue(path);
  const app::ToolFolders& folders = app::tool_folders();
  auto job =
      std::make_shared<GenerationImage>(this, gui::to_path(path), folders.zipdir, folders.toolchain);
  gui::start_detached([job] { job->run(); });
}

}  // namespace build
