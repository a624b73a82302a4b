// The build page in the main window: created first, without a tab, reached with Ctrl+B.

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <filesystem>

#include "app/my_frame.h"
#include "gui_test_support.h"
#include "mapfile/output/console.h"
#include "mapfile/output/path_text.h"

namespace app {
namespace {

class MyFrameBuildPageTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = new MyFrame;
    frame_ref = frame;
    frame->ask_exit = [] { return wxID_YES; };
    frame->end_process = [] {};
    frame->Show();
    gui_test::pump_until([this] { return frame->IsShownOnScreen(); });
  }
  void TearDown() override {
    if (frame_ref) frame_ref->Destroy();
    gui_test::pump_until([this] { return !frame_ref; });
  }

  void toggle() {
    wxCommandEvent event(wxEVT_MENU, frame->toggle_build_page_id);
    frame->ProcessWindowEvent(event);
  }

  int build_tab() const { return frame->notebook->GetPageIndex(frame->page_generation); }

  MyFrame* frame = nullptr;
  wxWeakRef<MyFrame> frame_ref;
};

TEST_F(MyFrameBuildPageTest, IsTheNotebooksFirstChildWithoutATabAndNotShown) {
  ASSERT_NE(frame->page_generation, nullptr);
  EXPECT_EQ(frame->page_generation->GetParent(), frame->notebook);
  wxWindow* first_page = nullptr;
  for (wxWindow* child : frame->notebook->GetChildren())
    if (dynamic_cast<wxPanel*>(child)) {
      first_page = child;
      break;
    }
  EXPECT_EQ(first_page, frame->page_generation);
  EXPECT_EQ(build_tab(), wxNOT_FOUND);
  EXPECT_FALSE(frame->page_generation->IsShown());
}

TEST_F(MyFrameBuildPageTest, EveryConsoleMessageLandsInItsLog) {
  mapfile::console_message("no memory definite address hint");
  EXPECT_TRUE(gui_test::pump_until([this] {
    return frame->page_generation->display->GetValue() == "no memory definite address hint\n";
  }));
}

// A map linked on a Chinese Windows machine holds GBK: both analyses read it, and each says so in
// the log.
TEST_F(MyFrameBuildPageTest, AMapReadAsGb18030IsSaidInTheLog) {
  const std::filesystem::path map = std::filesystem::path(PARSETOOL_FIXTURES) / "arm_cn_path_gbk.map";
  const wxString folder = wxString::FromUTF8(mapfile::path_text(map.parent_path()));
  frame->page_map1->start_analysis(folder, "arm_cn_path_gbk.map");
  frame->page_map2->open_map_file(folder, "arm_cn_path_gbk.map");
  const wxString line = "arm_cn_path_gbk.map is not UTF-8: read as GB18030\n";
  EXPECT_TRUE(gui_test::pump_until(
      [&] { return frame->page_generation->display->GetValue() == line + line; }))
      << frame->page_generation->display->GetValue();
  // And both analyses went on to their results.
  EXPECT_TRUE(gui_test::pump_until([&] {
    wxTreeCtrl* tree = frame->page_map1->tree1;
    return tree->GetRootItem().IsOk() &&
           tree->GetItemText(tree->GetRootItem()) == "arm_cn_path_gbk.map_original";
  }));
  EXPECT_TRUE(gui_test::pump_until(
      [&] { return frame->page_map2->html->ToText().Contains(wxString::FromUTF8("lib驱动.a")); }));
}

TEST_F(MyFrameBuildPageTest, CtrlBAddsTheBuildTabAndASecondPressTakesItAwayKeepingThePage) {
  const std::size_t tabs = frame->notebook->GetPageCount();
  const wxMenuBar* menus = frame->GetMenuBar();

  toggle();
  ASSERT_NE(build_tab(), wxNOT_FOUND);
  EXPECT_EQ(frame->notebook->GetPageCount(), tabs + 1);
  EXPECT_EQ(frame->notebook->GetSelection(), build_tab());
  EXPECT_EQ(frame->notebook->GetPageText(build_tab()), " SDK Build ");
  EXPECT_TRUE(frame->page_generation->IsShown());

  frame->page_generation->text_zipfile->SetValue("kept while the tab is away");
  toggle();
  EXPECT_EQ(build_tab(), wxNOT_FOUND);
  EXPECT_EQ(frame->notebook->GetPageCount(), tabs);
  EXPECT_EQ(frame->page_generation->GetParent(), frame->notebook);
  EXPECT_EQ(frame->page_generation->text_zipfile->GetValue(), "kept while the tab is away");

  toggle();
  EXPECT_NE(build_tab(), wxNOT_FOUND);
  EXPECT_EQ(frame->GetMenuBar(), menus);
  ASSERT_EQ(menus->GetMenuCount(), 1u);
  EXPECT_EQ(menus->GetMenu(0)->GetMenuItemCount(), 1u) << "the File menu keeps its single item";
}

// The real key press, through the display's input. Keys reach the window only while one of its
// controls has the focus: here the build page's log, which then sends its tab away.
TEST_F(MyFrameBuildPageTest, PressingCtrlBInAControlTogglesTheTab) {
  toggle();
  ASSERT_NE(build_tab(), wxNOT_FOUND);
  wxUIActionSimulator input;
  // Without a window manager the keyboard goes to the window under the pointer.
  input.MouseMove(frame->page_generation->display->GetScreenRect().GetPosition() + wxPoint(20, 20));
  frame->page_generation->display->SetFocus();
  gui_test::pump_until([this] { return frame->page_generation->display->HasFocus(); });
  input.Char('B', wxMOD_CONTROL);
  EXPECT_TRUE(gui_test::pump_until([this] { return build_tab() == wxNOT_FOUND; }));
  EXPECT_EQ(frame->page_generation->display->GetValue().Find('b'), wxNOT_FOUND)
      << "the key went to the accelerator, not into the log";
}

}  // namespace
}  // namespace app
