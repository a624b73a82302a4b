// The cross-reference page in the main window: its tab, and the drop target it sets on the notebook.

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include "app/my_frame.h"
#include "gui_test_support.h"

namespace app {
namespace {

TEST(CrossReferenceTab, IsTheFirstTabAndTakesDropsOnTheNotebook) {
  auto* frame = new MyFrame;
  wxWeakRef<MyFrame> frame_ref = frame;
  frame->Show();
  gui_test::pump_until([&] { return frame->IsShownOnScreen(); });

  ASSERT_TRUE(frame->page_map1);
  EXPECT_EQ(frame->page_map1->GetParent(), frame->notebook);
  ASSERT_GE(frame->notebook->GetPageCount(), 1u);
  EXPECT_EQ(frame->notebook->GetPage(0), frame->page_map1);
  EXPECT_EQ(frame->notebook->GetPageText(0), " Cross Reference Table ");
  EXPECT_EQ(frame->notebook->GetSelection(), 0);

  auto* target = dynamic_cast<FileDropTarget*>(frame->notebook->GetDropTarget());
  ASSERT_TRUE(target);
  EXPECT_EQ(target->type, DropKind::crt);
  EXPECT_EQ(target->frame, frame->page_map1);

  frame->Destroy();
  gui_test::pump_until([&] { return !frame_ref; });
}

}  // namespace
}  // namespace app
