/*
 * Checks the notice dialog and the presenter that can stand in for it. A modal hook records each
 * dialog and answers it before it opens, but only while a DialogWatcher is alive, so each test
 * creates one just before the call that should open a dialog.
 */
#include "build/notice.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

namespace build {
namespace {

// Sees every modal dialog before it is shown and answers it at once, so the real notice dialog
// runs without a person.
class DialogWatcher : public wxModalDialogHook {
 public:
  DialogWatcher() { Register(); }
  ~DialogWatcher() override { Unregister(); }

  struct Seen {
    wxString title;
    wxString message;
    long style;
    bool has_parent;
  };
  std::vector<Seen> seen;

 protected:
  // Any result other than wxID_NONE makes wxWidgets skip the dialog and return that value from
  // ShowModal, so nothing blocks. A dialog of another kind is recorded with an empty message and
  // style 0.
  int Enter(wxDialog* dialog) override {
    auto* message_dialog = dynamic_cast<wxMessageDialog*>(dialog);
    seen.push_back({dialog->GetTitle(), message_dialog ? message_dialog->GetMessage() : "",
                    message_dialog ? message_dialog->GetMessageDialogStyle() : 0,
                    dialog->GetParent() != nullptr});
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

TEST(Notice, TheDialogIsAParentlessInformationMessageWithOneButton) {
  DialogWatcher watcher;
  show_notice_dialog("Info", "Unzip Finished");
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].title, "Info");
  EXPECT_EQ(watcher.seen[0].message, "Unzip Finished");
  // The mask keeps just the button bits, so equality with wxOK also rules out Cancel and Yes/No.
  EXPECT_EQ(watcher.seen[0].style & (wxOK | wxCANCEL | wxYES_NO), wxOK);
  EXPECT_TRUE(watcher.seen[0].style & wxICON_INFORMATION);
  EXPECT_FALSE(watcher.seen[0].has_parent);
}

TEST(Notice, PresentingGoesThroughTheReplaceablePresenter) {
  std::vector<std::pair<wxString, wxString>> shown;
  const NoticePresenter previous =
      set_notice_presenter([&](const wxString& caption, const wxString& message) {
        shown.emplace_back(caption, message);
      });
  present_notice("Info", "Compile Finished");
  // Must come before the second half, which expects the default presenter to open the dialog.
  set_notice_presenter(previous);
  EXPECT_EQ(shown, (std::vector<std::pair<wxString, wxString>>{{"Info", "Compile Finished"}}));

  DialogWatcher watcher;
  present_notice("Info", "Unzip Finished");
  ASSERT_EQ(watcher.seen.size(), 1u) << "the default presenter is the dialog";
  EXPECT_EQ(watcher.seen[0].message, "Unzip Finished");
}

}  // namespace
}  // namespace build
