// The main window, built for real under the test display.

#include "app/my_frame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/tabart.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <vector>

#include "app/logo_png.h"
#include "app/tool_folders.h"
#include "gui_test_support.h"

namespace app {
namespace {

// A shown frame whose exit question and process end are the test's. Whatever the test leaves
// standing is destroyed afterwards.
class MyFrameTest : public testing::Test {
 protected:
  // Runs before each test, so every test starts with a frame that is already on screen.
  void SetUp() override { open_frame(); }

  // Separate from SetUp() because closing destroys the frame and a test may need another one. The
  // hooks are members of the frame, so each new one needs them again: without them a close would
  // open the modal dialog and a Yes would end the test process.
  void open_frame() {
    frame = new MyFrame;
    // Read before Show(), while no window manager has had a chance to resize the window.
    requested_size = frame->GetSize();
    // Reads `answer` when the question is asked, so a test can change it between two closes
    // without installing the hook again.
    frame->ask_exit = [this] {
      ++questions;
      return answer;
    };
    frame->end_process = [this] {
      ++ends;
      // Destroy() on a top-level window only queues it for deletion, so the frame still exists
      // here. Finding it in the queue proves that OnClose called Destroy() before end_process();
      // in the reverse order this would be false.
      destroyed_before_end = wxTheApp->IsScheduledForDestruction(frame_ref.get());
    };
    frame_ref = frame;
    frame->Show();
    frame->Centre();
    gui_test::pump_until([this] { return frame->IsShownOnScreen(); });
  }

  void TearDown() override {
    // Destroy() sends no close event, so no question is asked here. The deletion itself happens in
    // the event loop, hence the pumping until the weak reference clears.
    if (frame_ref) frame_ref->Destroy();
    gui_test::pump_until([this] { return !frame_ref; });
  }

  MyFrame* frame = nullptr;
  // Becomes null when the window is deleted, while `frame` keeps its stale address. Check this one
  // before using `frame` after a close.
  wxWeakRef<MyFrame> frame_ref;
  wxSize requested_size;
  int answer = wxID_NO;
  int questions = 0;
  int ends = 0;
  bool destroyed_before_end = false;
};

TEST_F(MyFrameTest, IsATopLevelWindowWithItsTitleSizeAndStyle) {
  EXPECT_EQ(frame->GetParent(), nullptr);
  EXPECT_EQ(frame->GetTitle(), "Tessivar Lab Parse Tool");
  // The size asked for; a window manager may still fit it to a small screen.
  EXPECT_EQ(requested_size, wxSize(1200, 700));
  // Masked because the platform may add style bits of its own; what counts is that no bit of the
  // default style is missing.
  EXPECT_EQ(frame->GetWindowStyleFlag() & wxDEFAULT_FRAME_STYLE, long(wxDEFAULT_FRAME_STYLE));
  EXPECT_EQ(frame->GetToolBar(), nullptr);
  EXPECT_EQ(frame->GetStatusBar(), nullptr);
}

TEST_F(MyFrameTest, IconIsTheEmbedded194PixelLogo) {
  const wxIconBundle& icons = frame->GetIcons();
  ASSERT_EQ(icons.GetIconCount(), 1u);
  const wxIcon icon = icons.GetIconByIndex(0);
  ASSERT_TRUE(icon.IsOk());
  EXPECT_EQ(icon.GetWidth(), 194);
  EXPECT_EQ(icon.GetHeight(), 194);

  // The frame has made sure that PNG images can be read.
  wxMemoryInputStream stream(logo, logo_size);
  const wxImage image(stream, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetSize(), wxSize(194, 194));
  EXPECT_TRUE(image.HasAlpha());
}

TEST_F(MyFrameTest, MenuBarHoldsOnlyFileWithOnlyOpenToolFolder) {
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), 1u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  const wxMenu* file = bar->GetMenu(0);
  ASSERT_EQ(file->GetMenuItemCount(), 1u);
  const wxMenuItem* item = file->FindItemByPosition(0);
  EXPECT_EQ(item->GetItemLabel(), "Open Tool Folder");
  // The same object, so the id taken from frame->open in other tests is the id of the item the
  // user sees.
  EXPECT_EQ(item, frame->open);
}

TEST_F(MyFrameTest, OpenToolFolderOpensTheToolFolder) {
  std::vector<wxString> opened;
  frame->open_folder = [&opened](const wxString& folder) { opened.push_back(folder); };
  // The constructor bound OnOpen to this id, so an event carrying it takes the path of a real menu
  // click. It is handled before ProcessWindowEvent() returns, so no pumping is needed.
  wxCommandEvent event(wxEVT_MENU, frame->open->GetId());
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], wxString(tool_folders().homedir.string()));
}

TEST_F(MyFrameTest, NotebookHasScrollButtonsOnlyAndRoundedBrowserTabs) {
  // The notebook's own style bits. Masking with them ignores general window styles such as
  // borders, yet any extra tab feature still fails the comparison.
  const long notebook_flags =
      wxAUI_NB_TOP | wxAUI_NB_LEFT | wxAUI_NB_RIGHT | wxAUI_NB_BOTTOM | wxAUI_NB_TAB_SPLIT |
      wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_EXTERNAL_MOVE | wxAUI_NB_TAB_FIXED_WIDTH |
      wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_CLOSE_BUTTON |
      wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_CLOSE_ON_ALL_TABS | wxAUI_NB_MIDDLE_CLICK_CLOSE;
  EXPECT_EQ(frame->notebook->GetWindowStyleFlag() & notebook_flags, long(wxAUI_NB_SCROLL_BUTTONS));
  EXPECT_NE(dynamic_cast<wxAuiGenericTabArt*>(frame->notebook->GetArtProvider()), nullptr);
}

TEST_F(MyFrameTest, PanelFillsTheFrameAndTheNotebookFillsThePanelLessTenPixels) {
  ASSERT_EQ(frame->panel->GetParent(), frame);
  ASSERT_EQ(frame->notebook->GetParent(), frame->panel);

  wxSizer* sizer = frame->panel->GetSizer();
  ASSERT_NE(dynamic_cast<wxBoxSizer*>(sizer), nullptr);
  EXPECT_EQ(static_cast<wxBoxSizer*>(sizer)->GetOrientation(), wxHORIZONTAL);
  ASSERT_EQ(sizer->GetItemCount(), 1u);
  const wxSizerItem* item = sizer->GetItem(size_t(0));
  EXPECT_EQ(item->GetWindow(), frame->notebook);
  EXPECT_EQ(item->GetProportion(), 1);
  EXPECT_EQ(item->GetFlag() & (wxEXPAND | wxALL), wxEXPAND | wxALL);
  EXPECT_EQ(item->GetBorder(), 10);

  // Until the window has its real size the client area can be tiny. It must exceed 20 pixels each
  // way, 10 for each border, or nothing would be left for the notebook.
  ASSERT_TRUE(gui_test::pump_until(
      [this] { return frame->GetClientSize().x > 20 && frame->GetClientSize().y > 20; }));
  // Lays out both levels now, outer one first, instead of waiting for size events: the panel's
  // size decides the notebook's.
  frame->Layout();
  frame->panel->Layout();
  EXPECT_EQ(frame->panel->GetSize(), frame->GetClientSize());
  wxRect expected(frame->panel->GetClientSize());
  // Moves every edge inwards by 10: a client area of 1200 x 640 gives a rectangle at (10, 10) of
  // 1180 x 620.
  expected.Deflate(10);
  EXPECT_EQ(frame->notebook->GetRect(), expected);
}

// Needs no fixture: exit_question() only returns data, so the wording is checked without opening a
// modal dialog.
TEST(ExitQuestion, AsksWhetherToExitWithYesAndNoAndAnInformationIcon) {
  const ExitQuestion question = exit_question();
  EXPECT_EQ(question.message, "Do you wish to exit?");
  EXPECT_EQ(question.caption, "Warn");
  EXPECT_EQ(question.style, long(wxYES_NO | wxICON_INFORMATION));
}

TEST_F(MyFrameTest, AnsweringNoKeepsTheWindowAndTheQuestionComesAgainOnTheNextClose) {
  answer = wxID_NO;
  // Close() returns false when the handler vetoes the event.
  EXPECT_FALSE(frame->Close());
  // Gives a wrongly queued deletion the chance to happen, so that the checks below would notice
  // it.
  gui_test::pump_pending();
  ASSERT_TRUE(frame_ref);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ends, 0);

  EXPECT_FALSE(frame->Close());
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(ends, 0);
  ASSERT_TRUE(frame_ref);
}

TEST_F(MyFrameTest, AnsweringNoThenYesDestroysTheWindowAndEndsTheProcessOnce) {
  answer = wxID_NO;
  frame->Close();
  ASSERT_TRUE(frame_ref);
  EXPECT_EQ(ends, 0);

  answer = wxID_YES;
  EXPECT_TRUE(frame->Close());
  // Both closes count here, the refused one and the accepted one, whereas the process end is
  // reached by the second alone.
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(destroyed_before_end);
  EXPECT_TRUE(gui_test::pump_until([this] { return !frame_ref; }));
}

TEST_F(MyFrameTest, EveryAnswerButNoEndsTheProgram) {
  // Whatever else the dialog may give back (a window manager closing it, say) counts as Yes.
  for (const int other_answer : {wxID_CANCEL, wxID_OK, wxID_CLOSE}) {
    SCOPED_TRACE(other_answer);
    // The first pass uses the frame from SetUp(). Each pass destroys its frame, so the second and
    // third open their own.
    if (!frame_ref) open_frame();
    // The counters belong to the fixture, not to the frame, and would otherwise carry over from
    // the previous pass.
    questions = ends = 0;
    destroyed_before_end = false;
    answer = other_answer;
    frame->Close();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(destroyed_before_end);
    EXPECT_TRUE(gui_test::pump_until([this] { return !frame_ref; }));
  }
}

TEST_F(MyFrameTest, MemoryMapPagesHaveTheirTabsAndKinds) {
  ASSERT_NE(frame->page_map2, nullptr);
  ASSERT_NE(frame->page_map3, nullptr);
  const int a = frame->notebook->GetPageIndex(frame->page_map2);
  const int o = frame->notebook->GetPageIndex(frame->page_map3);
  ASSERT_NE(a, wxNOT_FOUND);
  // The two memory pages must be neighbours; their distance from the first tab is left open here.
  ASSERT_EQ(o, a + 1);
  EXPECT_EQ(frame->notebook->GetPageText(a), " Memory Map(.a) ");
  EXPECT_EQ(frame->notebook->GetPageText(o), " Memory Map(.o) ");
  EXPECT_EQ(frame->page_map2->kind, mapfile::ReportKind::afile);
  EXPECT_EQ(frame->page_map3->kind, mapfile::ReportKind::ofile);
  EXPECT_EQ(frame->page_map2->mapdir, tool_folders().mapdir);
}

TEST_F(MyFrameTest, TheOverviewTabFollowsTheMemoryPagesAndPrecedesTheBuildTab) {
  ASSERT_NE(frame->page_overview, nullptr);
  const int o = frame->notebook->GetPageIndex(frame->page_map3);
  const int overview = frame->notebook->GetPageIndex(frame->page_overview);
  ASSERT_EQ(overview, o + 1);
  EXPECT_EQ(frame->notebook->GetPageText(overview), " Overview ");
  EXPECT_EQ(frame->page_overview->mapdir, tool_folders().mapdir);
  // Adding a page without selecting it leaves the selection on index 0.
  EXPECT_EQ(frame->notebook->GetSelection(), 0) << "the first tab stays the one shown at start";

  wxCommandEvent toggle(wxEVT_MENU, frame->toggle_build_page_id);
  frame->GetEventHandler()->ProcessEvent(toggle);
  // A page added by the toggle goes to the end. With the cross-reference at 0, the memory pages at
  // 1 and 2 and the overview at 3, the build tab gets 4.
  EXPECT_EQ(frame->notebook->GetPageIndex(frame->page_generation), overview + 1);
}

}  // namespace
}  // namespace app
