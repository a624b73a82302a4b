// The search box with its history, under a real window.

#include "pages/test_search_ctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "gui_test_support.h"

namespace pages {
namespace {

// The callback from make() writes into searched, so a test can compare what reached the callback
// with what the box kept.
class TestSearchCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "search box");
    frame->Show();
  }
  void TearDown() override {
    // Destroy() on a frame only queues it for deletion at idle time; pumping lets that happen
    // while the fixture, whose this the box's callback captures, still exists.
    frame->Destroy();
    gui_test::pump_pending();
  }

  // The frame owns the box as its child, so tests never delete it.
  TestSearchCtrl* make(bool record) {
    return new TestSearchCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(250, 30), 0,
                              [this, record](const wxString& text) {
                                searched.push_back(text);
                                return record;
                              });
  }

  static void enter(TestSearchCtrl* box, const wxString& text) {
    // The handler reads the text from the control, not from the event, so the value must be set
    // first.
    box->SetValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, box->GetId());
    event.SetEventObject(box);
    box->HandleWindowEvent(event);
  }

  // The heading was appended with wxID_ANY, so wxWidgets picks its id; a disabled item is reported
  // as 0 to keep the expected list fixed.
  static std::vector<std::pair<int, wxString>> menu_items(wxMenu* menu) {
    std::vector<std::pair<int, wxString>> items;
    for (wxMenuItem* item : menu->GetMenuItems())
      items.emplace_back(item->IsEnabled() ? item->GetId() : 0, item->GetItemLabelText());
    return items;
  }

  wxFrame* frame = nullptr;
  std::vector<wxString> searched;
};

TEST_F(TestSearchCtrlTest, KeepsTheLastFiveRecordedSearchesInItsMenu) {
  TestSearchCtrl* box = make(true);
  EXPECT_TRUE(box->GetWindowStyleFlag() & wxTE_PROCESS_ENTER);
  // Six searches against a limit of five: "one" drops out, and the repeated "two" stays twice.
  for (const char* text : {"one", "two", "three", "two", "five", "six"}) {
    enter(box, text);
    EXPECT_EQ(box->GetValue(), "");
  }
  EXPECT_EQ(searched, (std::vector<wxString>{"one", "two", "three", "two", "five", "six"}));
  EXPECT_EQ(box->history(), (std::vector<wxString>{"two", "three", "two", "five", "six"}));
  ASSERT_TRUE(box->GetMenu());
  // The heading is disabled (shown here with id 0), then the texts under the ids 1 to 5.
  EXPECT_EQ(menu_items(box->GetMenu()),
            (std::vector<std::pair<int, wxString>>{
                {0, "Recent Searches"}, {1, "two"}, {2, "three"}, {3, "two"}, {4, "five"},
                {5, "six"}}));

  // Choosing a recent search runs it again and changes neither the history nor the field.
  box->SetValue("typed");
  // Id 2 stands for history()[1], which is "three" once "one" is gone.
  wxCommandEvent choose(wxEVT_MENU, 2);
  choose.SetEventObject(box);
  box->HandleWindowEvent(choose);
  EXPECT_EQ(searched.back(), "three");
  EXPECT_EQ(box->history().size(), 5u);
  EXPECT_EQ(box->GetValue(), "typed");
}

TEST_F(TestSearchCtrlTest, RecordsNothingWhenTheCallbackDeclines) {
  TestSearchCtrl* box = make(false);
  // Empty text reaches the callback as well. The menu stays null because only a recorded search
  // calls SetMenu().
  enter(box, "");
  enter(box, "text");
  EXPECT_EQ(searched, (std::vector<wxString>{"", "text"}));
  EXPECT_TRUE(box->history().empty());
  EXPECT_EQ(box->GetMenu(), nullptr);
  EXPECT_EQ(box->GetValue(), "");
}

}  // namespace
}  // namespace pages
