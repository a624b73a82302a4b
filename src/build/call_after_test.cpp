/*
 * Posts three calls from a worker thread, then pumps events on the test's own thread until they
 * have run. `calls` needs no lock: only the posted functions append to it, and they run after the
 * worker has been joined.
 */
#include "build/call_after.h"

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <string>
#include <thread>
#include <vector>

#include "gui_test_support.h"

namespace build {
namespace {

TEST(CallAfter, RunsTheFunctionLaterOnTheGuiThreadWithCopiesOfTheArguments) {
  struct Call {
    bool on_gui_thread;
    std::string text;
    int number;
  };
  std::vector<Call> calls;
  const auto posted = call_after(
      std::function<void(const std::string&, int)>([&calls](const std::string& text, int number) {
        calls.push_back({wxThread::IsMain(), text, number});
      }));

  std::thread worker([&posted] {
    for (int i = 0; i < 3; ++i) {
      std::string text = "call " + std::to_string(i);
      posted(text, i);
      text = "changed after the call";  // the posted call has its own copy
    }
  });
  worker.join();
  // Joining does not process events, so the posted calls are still waiting here.
  EXPECT_TRUE(calls.empty()) << "the worker returned before any call ran";

  ASSERT_TRUE(gui_test::pump_until([&] { return calls.size() == 3; }));
  for (int i = 0; i < 3; ++i) {
    // Index i also checks the order: calls run as they were posted.
    EXPECT_TRUE(calls[i].on_gui_thread);
    EXPECT_EQ(calls[i].text, "call " + std::to_string(i));
    EXPECT_EQ(calls[i].number, i);
  }
}

}  // namespace
}  // namespace build
