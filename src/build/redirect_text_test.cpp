#include "build/redirect_text.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <future>
#include <thread>

#include "build/job_recorder_test_support.h"
#include "gui_test_support.h"
#include "mapfile/output/console.h"

namespace build {
namespace {

using testing::ScopedConsoleSink;

class RedirectTextTest : public ::testing::Test {
 protected:
  RedirectTextTest() {
    frame_ = new wxFrame(nullptr, wxID_ANY, "log", wxDefaultPosition, wxSize(600, 400));
    log = new wxTextCtrl(frame_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(500, 300),
                         wxTE_RICH | wxTE_MULTILINE | wxHSCROLL);
    frame_->Show();
  }
  ~RedirectTextTest() override {
    if (frame_) frame_->Destroy();
    gui_test::pump_pending();
  }

  // Pumps GUI events until the log holds exactly `text`.
  bool log_becomes(const wxString& text) {
    return gui_test::pump_until([&] { return log->GetValue() == text; });
  }

  wxColour colour_at(long position) const {
    wxTextAttr style;
    log->GetStyle(position, style);
    return style.GetTextColour();
  }

  wxFrame* frame_;
  wxTextCtrl* log;
};

TEST_F(RedirectTextTest, MessagesAreAppendedAsTheyComeEachWithItsLineEndInGrey) {
  ScopedConsoleSink sink(std::make_shared<RedirectText>(log));
  mapfile::console_message("\n开始解压文件");
  mapfile::console_message("");
  // Something else makes the default style red: the next message is grey all the same.
  log->SetDefaultStyle(wxTextAttr(*wxRED));
  mapfile::console_message("extracting sdk/Makefile");
  mapfile::console_message("bad \xFF byte");

  const wxString expected =
      wxString::FromUTF8("\n开始解压文件\n\nextracting sdk/Makefile\nbad \xEF\xBF\xBD byte\n");
  ASSERT_TRUE(log_becomes(expected)) << log->GetValue();
  EXPECT_EQ(log->GetNumberOfLines(), 6);
  EXPECT_EQ(log->GetLineText(0), "");
  const wxColour grey("grey");
  for (long position : {1L, 4L, 9L, 20L, log->GetLastPosition() - 2})
    EXPECT_EQ(colour_at(position), grey) << "at " << position;
}

// Writing never waits for the GUI thread: the writer finishes while this, the GUI thread, handles
// no events; only then do the posted lines arrive, whole and in order.
TEST_F(RedirectTextTest, WritesFromAnotherThreadArePostedNotWaitedFor) {
  ScopedConsoleSink sink(std::make_shared<RedirectText>(log));
  auto writer = std::async(std::launch::async, [] {
    for (int i = 0; i < 200; ++i) mapfile::console_message("line " + std::to_string(i));
  });
  ASSERT_EQ(writer.wait_for(gui_test::generous_timeout), std::future_status::ready);
  EXPECT_EQ(log->GetValue(), "") << "nothing is appended off the GUI thread";
  wxString expected;
  for (int i = 0; i < 200; ++i) expected << "line " << i << "\n";
  EXPECT_TRUE(log_becomes(expected));
}

}  // namespace
}  // namespace build
