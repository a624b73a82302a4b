#include "build/notice.h"

#include <wx/msgdlg.h>

#include <utility>

#include "gui/gui_thread.h"

namespace build {
namespace {

// Read and replaced on the GUI thread only.
NoticePresenter& presenter() {
  static NoticePresenter current = show_notice_dialog;
  return current;
}

}  // namespace

void show_notice_dialog(const wxString& caption, const wxString& message) {
  wxMessageDialog dialog(nullptr, message, caption, wxOK | wxICON_INFORMATION);
  dialog.Centre();
  dialog.ShowModal();
  // The dialog is destroyed when it goes out of scope.
}

void present_notice(const wxString& caption, const wxString& message) {
  gui::assert_gui_thread();
  if (const NoticePresenter& show = presenter()) show(caption, message);
}

NoticePresenter set_notice_presenter(NoticePresenter replacement) {
  gui::assert_gui_thread();
  return std::exchange(presenter(), std::move(replacement));
}

}  // namespace build
