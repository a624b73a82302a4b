// The GUI tests' main: wxWidgets is initialised once for the whole run (one wxApp per process), the
// tool folders are installed below a temporary folder, then every test runs on this, the GUI,
// thread. Listing the tests (test discovery) needs neither a display nor wxWidgets.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/tool_folders.h"
#include "gui_test_support.h"
#include "mapfile/test_files.h"

namespace gui_test {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // Yield needs an active event loop to dispatch through; the test main keeps one, and the
  // guarantor makes one for the time of the wait should there be none.
  wxEventLoopGuarantor loop;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    wxTheApp->Yield(true);
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // Calls posted from job threads meanwhile wait in the queue for the next round; the short
    // sleep keeps the poll from spinning a core while a job works.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void pump_pending() {
  wxEventLoopGuarantor loop;
  wxTheApp->Yield(true);
}

}  // namespace gui_test

namespace {

namespace fs = std::filesystem;

// No wxApp::OnInit: it would parse the command line, which belongs to GoogleTest here.
class GuiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// A failed wxWidgets assertion fails the running test instead of showing a dialog that nobody
// answers.
void fail_test_on_wx_assert(const wxString& file, int line, const wxString& function,
                            const wxString& condition, const wxString& message) {
  const std::string where = file.utf8_string();
  ADD_FAILURE_AT(where.c_str(), line)
      << "wxWidgets assertion failed in " << function.utf8_string() << ": "
      << condition.utf8_string() << " " << message.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  // The run's tool folder, removed after the last test.
  const mapfile::testing::TempDir temporary;
  const fs::path& tool_folder = temporary.path();
  if (tool_folder.empty()) {
    std::fprintf(stderr, "gui_tests: cannot create a temporary tool folder\n");
    return 1;
  }
  app::ToolFolders folders = app::compute_tool_folders(tool_folder, app::host_platform());
  if (auto made = app::ensure_map_folder(folders.mapdir); !made) {
    std::fprintf(stderr, "gui_tests: %s\n", made.reason().c_str());
    return 1;
  }
  app::install_tool_folders(std::move(folders));

  wxApp::SetInstance(new GuiTestApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr,
                 "gui_tests: cannot initialise wxWidgets; is there a display? "
                 "(run under xvfb-run -a)\n");
    return 1;
  }
  // Log messages go to stderr: the GUI log would collect them into a dialog at the end of the run.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxSetAssertHandler(fail_test_on_wx_assert);
  if (!wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "gui_tests: the test application did not start\n");
    wxEntryCleanup();
    return 1;
  }

  int result;
  {
    wxEventLoopGuarantor loop;
    result = RUN_ALL_TESTS();
    // Windows that tests destroyed are deleted on idle: let that happen while wx still exists.
    gui_test::pump_pending();
  }

  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
