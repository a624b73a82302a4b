/*
 * Drives a real page in a shown frame: clicks are sent as button events, the choosers and the
 * notice presenter are replaced by lambdas, and GUI events are pumped until the log or the list of
 * notices reaches the expected state. Jobs run detached and hold a pointer to the page, so a test
 * that starts one waits for its notice before the fixture is torn down.
 */
#include "build/page_generation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/frame.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <fstream>
#include <thread>

#include "app/tool_folders.h"
#include "build/zip_test_support.h"
#include "gui_test_support.h"
#include "mapfile/output/console.h"
#include "mapfile/test_files.h"

namespace build {
namespace {

namespace fs = std::filesystem;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;

// A notice as the presenter received it. The log is copied at that moment, so a test can tell
// which lines had arrived before the notice.
struct ShownNotice {
  wxString caption;
  wxString message;
  bool on_gui_thread;
  wxString log_at_that_time;
};

class PageGenerationTest : public ::testing::Test {
 protected:
  PageGenerationTest() {
    // An outer make (make test) must not reach the builds started here.
    for (const char* name : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"}) wxUnsetEnv(name);
    frame_ = new wxFrame(nullptr, wxID_ANY, "build page", wxDefaultPosition, wxSize(1200, 700));
    page = new PageGeneration(frame_);
    frame_->Show();
    previous_presenter_ =
        set_notice_presenter([this](const wxString& caption, const wxString& message) {
          notices.push_back({caption, message, wxThread::IsMain(), page->display->GetValue()});
        });
  }
  // The presenter goes back first because the replacement captures this fixture. Destroy only
  // schedules a top-level window for deletion, so the pending events are pumped to carry it out.
  // The folder may not exist in tests that never wrote it; the error code keeps remove_all from
  // throwing in a destructor.
  ~PageGenerationTest() override {
    set_notice_presenter(previous_presenter_);
    frame_->Destroy();
    gui_test::pump_pending();
    std::error_code ignored;
    fs::remove_all(sdk, ignored);
  }

  // The handler runs inside this call, so what it does directly, such as filling a field, can be
  // checked on return. What a job does has to be waited for.
  void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
  }

  static void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  bool log_contains(const std::string& text) {
    return page->display->GetValue().Contains(wxString::FromUTF8(text));
  }

  // Pumps until a notice is shown (each job ends with one), so no job outlives the test.
  bool notice_shown(std::size_t count = 1) {
    // The count is the total since the fixture was built, not the number of new notices.
    return gui_test::pump_until([&] { return notices.size() >= count; });
  }

  TempDir temp;
  // This test's own folder in the build tree of the run (app::tool_folders().zipdir).
  const std::string sdk_name =
      std::string("sdk-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Uses sdk_name, so it must be declared after it. The tests share zipdir, and the test name in
  // the folder keeps their files apart.
  const fs::path sdk = app::tool_folders().zipdir / sdk_name;
  wxFrame* frame_;
  // Owned by frame_, as its child window.
  PageGeneration* page;
  std::vector<ShownNotice> notices;

 private:
  NoticePresenter previous_presenter_;
};

TEST_F(PageGenerationTest, HoldsItsControlsInOrderWithTheirTextsAndSizes) {
  const wxWindowList& children = page->GetChildren();
  const std::vector<wxWindow*> expected = {page->display,        page->text_zipfile,
                                           page->button_unzip,   page->text_compile,
                                           page->button_compile, page->button_clear};
  // Stops the test on a mismatch, since the loop below would otherwise index past the end of the
  // expected list.
  ASSERT_EQ(children.size(), expected.size());
  std::size_t i = 0;
  // The index is incremented before the failure text is built, so that text counts the children
  // from 1.
  for (wxWindow* child : children) EXPECT_EQ(child, expected[i++]) << "child " << i;

  EXPECT_EQ(page->GetBackgroundColour(), wxColour("#EEEEEE"));
  EXPECT_EQ(page->button_unzip->GetLabel(), wxString::FromUTF8("选择解压文件"));
  EXPECT_EQ(page->button_compile->GetLabel(), wxString::FromUTF8("选择编译目录"));
  EXPECT_EQ(page->button_clear->GetLabel(), wxString::FromUTF8("清空打印"));
  EXPECT_TRUE(page->display->IsMultiLine());
  EXPECT_TRUE(page->display->HasFlag(wxTE_RICH));
  EXPECT_TRUE(page->display->HasFlag(wxHSCROLL));
  EXPECT_TRUE(page->display->IsEditable());
  EXPECT_TRUE(page->text_zipfile->IsSingleLine());
  EXPECT_TRUE(page->text_zipfile->IsEditable());
  EXPECT_EQ(page->display->GetValue(), "");
  EXPECT_EQ(page->button_unzip->GetSize(), wxSize(120, 30));
  EXPECT_EQ(page->button_compile->GetSize(), wxSize(120, 30));
  EXPECT_EQ(page->button_clear->GetSize(), wxSize(130, 30));
  EXPECT_EQ(page->text_zipfile->GetMinSize().x, 500);
  EXPECT_EQ(page->text_compile->GetMinSize().x, 500);
}

TEST_F(PageGenerationTest, LaysOutTwoRowsOfChoicesAboveTheLogThatFillsTheRest) {
  // Sets the size and lays out directly, so the geometry does not depend on size events having
  // been handled.
  page->SetSize(frame_->GetClientSize());
  page->Layout();
  const wxRect zipfile = page->text_zipfile->GetRect();
  const wxRect unzip = page->button_unzip->GetRect();
  const wxRect clear = page->button_clear->GetRect();
  const wxRect compile_field = page->text_compile->GetRect();
  const wxRect compile = page->button_compile->GetRect();
  const wxRect log = page->display->GetRect();

  EXPECT_EQ(zipfile.x, 10);
  EXPECT_EQ(zipfile.y, 20);  // the row's border and the field's own top border
  // GetRight is the last pixel inside the rectangle, hence the + 1 before the gap of 10. A field
  // at x 10 that is 500 wide has its right edge at 509, and the button starts at 520.
  EXPECT_EQ(unzip.x, zipfile.GetRight() + 1 + 10);
  EXPECT_EQ(clear.x, unzip.GetRight() + 1 + 10);
  EXPECT_EQ(compile_field.x, 10);
  // Fields and buttons may differ in height, so the next row is compared with the lower of the two
  // bottoms.
  EXPECT_GT(compile_field.y, std::max(zipfile.GetBottom(), clear.GetBottom()));
  EXPECT_EQ(compile.x, compile_field.GetRight() + 1 + 10);
  EXPECT_GT(log.y, std::max(compile_field.GetBottom(), compile.GetBottom()));
  EXPECT_EQ(log.x, 10);
  EXPECT_EQ(log.GetRight() + 1, page->GetClientSize().x - 10);
  EXPECT_EQ(log.GetBottom() + 1, page->GetClientSize().y - 10);
}

TEST_F(PageGenerationTest, ItsLogIsTheConsoleSinkAndTheClearButtonEmptiesIt) {
  mapfile::console_message("no memory definite address hint");
  ASSERT_TRUE(gui_test::pump_until(
      [&] { return page->display->GetValue() == "no memory definite address hint\n"; }));
  click(page->button_clear);
  EXPECT_EQ(page->display->GetValue(), "");
  // Shows that clearing empties the log without detaching it from the console.
  mapfile::console_message("after clearing");
  EXPECT_TRUE(
      gui_test::pump_until([&] { return page->display->GetValue() == "after clearing\n"; }));
}

TEST_F(PageGenerationTest, CancellingEitherDialogChangesNothingAndStartsNothing) {
  // Values set beforehand make it visible if a cancelled choice overwrites a field.
  page->text_zipfile->SetValue("earlier.zip");
  page->text_compile->SetValue("earlier folder");
  int asked = 0;
  page->choose_archive = [&] {
    ++asked;
    return std::optional<wxString>();
  };
  page->choose_build_folder = [&] {
    ++asked;
    return std::optional<wxString>();
  };
  click(page->button_unzip);
  click(page->button_compile);
  // Proves that both clicks reached their handlers; without it the test would pass with unbound
  // buttons.
  EXPECT_EQ(asked, 2);
  mapfile::console_message("marker");  // every job would have written before this
  ASSERT_TRUE(gui_test::pump_until([&] { return log_contains("marker"); }));
  EXPECT_EQ(page->display->GetValue(), "marker\n");
  EXPECT_EQ(page->text_zipfile->GetValue(), "earlier.zip");
  EXPECT_EQ(page->text_compile->GetValue(), "earlier folder");
}

TEST_F(PageGenerationTest, ChoosingAnArchiveShowsItAndExtractsItIntoTheBuildTree) {
  std::string error;
  const fs::path zip = temp / "downloads" / "my sdk.zip";
  fs::create_directories(zip.parent_path());
  // A name that ends in a slash is a folder entry. Both entries lie under sdk_name, so extraction
  // into zipdir puts the Makefile at sdk / "Makefile".
  ASSERT_TRUE(testing::write_zip(
      zip, {{.name = sdk_name + "/"}, {.name = sdk_name + "/Makefile", .data = "all:\n"}}, &error))
      << error;
  page->choose_archive = [&] { return std::optional<wxString>(wxString(zip.string())); };
  click(page->button_unzip);
  EXPECT_EQ(page->text_zipfile->GetValue(), zip.string());

  ASSERT_TRUE(notice_shown());
  EXPECT_EQ(page->display->GetValue(),
            wxString::FromUTF8("\n开始解压文件\nextracting " + sdk_name + "/\nextracting " +
                               sdk_name + "/Makefile\n"));
  EXPECT_EQ(notices[0].caption, "Info");
  EXPECT_EQ(notices[0].message, "Unzip Finished");
  EXPECT_TRUE(notices[0].on_gui_thread);
  EXPECT_EQ(notices[0].log_at_that_time, page->display->GetValue())
      << "the job's lines are in the log before its notice";
  EXPECT_EQ(read_file(sdk / "Makefile"), "all:\n");
}

#ifndef _WIN32  // these builds run the system's make; Windows: windows_build_test.cpp
TEST_F(PageGenerationTest, ChoosingAFolderShowsItAndBuildsIt) {
  // The @ keeps make from echoing the command, so the log gets the text that echo prints and not
  // the command line.
  write_file(sdk / "Makefile", "all:\n\t@echo compiling main.c\n");
  const fs::path dir = sdk;
  page->choose_build_folder = [&] { return std::optional<wxString>(wxString(dir.string())); };
  click(page->button_compile);
  EXPECT_EQ(page->text_compile->GetValue(), dir.string());

  ASSERT_TRUE(notice_shown());
  EXPECT_EQ(notices[0].message, "Compile Finished");
  EXPECT_TRUE(notices[0].log_at_that_time.StartsWith(
      wxString::FromUTF8("\n开始编译文件\n编译目录：" + dir.string() + "\n")));
  // The line ends on both sides make this match a whole line of output.
  EXPECT_TRUE(notices[0].log_at_that_time.Contains("\ncompiling main.c\n"));
}

// The build waits for a file that the test makes after clearing the log, so the clearing falls
// between its two halves.
TEST_F(PageGenerationTest, ClearingWhileABuildStreamsLeavesOnlyTheLinesThatComeAfter) {
  const fs::path go = temp / "go";
  write_file(sdk / "Makefile",
             "all:\n"
             "\t@echo before clearing\n"
             "\t@while [ ! -e '" +
                 go.string() +
                 "' ]; do sleep 0.02; done\n"
                 "\t@echo after clearing\n");
  page->compile_folder(wxString(sdk.string()));
  // The first half must be in the log before the click, or its line could arrive after the
  // clearing and fail the last checks.
  ASSERT_TRUE(gui_test::pump_until([&] { return log_contains("before clearing"); }));
  click(page->button_clear);
  EXPECT_EQ(page->display->GetValue(), "");
  // Releases the loop in the Makefile; it has to follow the clearing so that the second line comes
  // after it.
  std::ofstream(go) << "go";
  ASSERT_TRUE(notice_shown());
  EXPECT_TRUE(log_contains("after clearing\n"));
  EXPECT_FALSE(log_contains("before clearing"));
  EXPECT_FALSE(log_contains("开始编译文件"));
}
#endif

TEST_F(PageGenerationTest, ANoticeRequestedFromAWorkerIsShownLaterByTheGuiThread) {
  std::thread worker([this] {
    mapfile::console_message("last line of the job");
    page->OnMessage("Info", "Unzip Finished");
  });
  // This is the GUI thread and it handles no events while it joins, so a worker that waited for
  // its notice to be shown would hang here.
  worker.join();
  EXPECT_TRUE(notices.empty()) << "the worker went on without waiting for the notice";
  ASSERT_TRUE(notice_shown());
  EXPECT_EQ(notices[0].caption, "Info");
  EXPECT_EQ(notices[0].message, "Unzip Finished");
  EXPECT_TRUE(notices[0].on_gui_thread);
  // The message was posted before the notice, and posted calls run in order.
  EXPECT_TRUE(notices[0].log_at_that_time.EndsWith("last line of the job\n"));
}

}  // namespace
}  // namespace build
