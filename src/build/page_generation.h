#pragma once
// The build page: the log that collects every console message of the program, and the choices of
// an SDK archive to extract and of a folder of the build tree to build.
//
// GUI thread, except OnMessage, which any thread may call.

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>
#include <string>

#include "build/notice.h"

namespace build {

class PageGeneration : public wxPanel, public NoticeTarget {
 public:
  // Builds the page on `parent` (the notebook) and makes its log the console sink for the rest of
  // the process. The jobs work in the tool folders (app::tool_folders()).
  explicit PageGeneration(wxWindow* parent);

  // Any thread: posts a notice (caption `type`, message `info`) for the GUI thread and returns.
  void OnMessage(const std::string& type, const std::string& info) override;

  // The dialogs, replaceable so that tests choose without a person. Each returns the chosen path,
  // or nullopt when the user cancels. By default a file dialog ("Choose File", "*.zip", from
  // app_path) and a folder dialog ("Choose Folder", from zipdir), both with the page as parent.
  std::function<std::optional<wxString>()> choose_archive;
  std::function<std::optional<wxString>()> choose_build_folder;

  // What the handlers do once a choice is made: show it in its field and start the job.
  void unzip_archive(const wxString& path);
  void compile_folder(const wxString& path);

  wxTextCtrl* display = nullptr;  // the log
  wxTextCtrl* text_zipfile = nullptr;
  wxButton* button_unzip = nullptr;
  wxTextCtrl* text_compile = nullptr;
  wxButton* button_compile = nullptr;
  wxButton* button_clear = nullptr;

 private:
  void OnButton_unzip(wxCommandEvent& event);
  void OnButton_compile(wxCommandEvent& event);
  void OnButton_clear(wxCommandEvent& event);

  std::optional<wxString> show_archive_dialog();
  std::optional<wxString> show_folder_dialog();

  // OnMessage's body, made with call_after: callable from any thread.
  const std::function<void(std::string, std::string)> post_notice_;
};

}  // namespace build
