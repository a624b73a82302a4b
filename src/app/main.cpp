// Start-up: the tool folders are fixed before the GUI application exists, so a tool folder in which
// `map` cannot be made ends the program with one line on stderr and no main window (and without
// needing a display; on Windows the line is also shown in a message box). Then the application is
// created, the main window shown, centred, and the event loop runs until the user confirms the
// exit.

#include <wx/app.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/my_frame.h"
#include "app/tool_folders.h"

class ParseToolApp : public wxApp {
 public:
  bool OnInit() override {
    // wxApp::OnInit is not called: the tool reads no command-line arguments.
    auto* frame = new app::MyFrame;
    frame->Show();
    frame->Centre();
    return true;
  }
};

wxIMPLEMENT_APP_NO_MAIN(ParseToolApp);

namespace {

// Why the tool could not start, in one line on stderr. A Windows window program has no console to
// show it, so there the reason also comes in a message box, before the program ends.
void report_start_up_failure(const std::string& reason) {
  std::fprintf(stderr, "parsetool: %s\n", reason.c_str());
  std::fflush(stderr);
#ifdef _WIN32
  const std::string text = "The tool cannot start: " + reason;
  std::wstring wide(text.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(),
                                  int(wide.size())));
  MessageBoxW(nullptr, wide.c_str(), L"Tessivar Lab Parse Tool", MB_OK | MB_ICONERROR);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (auto started = app::start_tool_folders(); !started) {
    report_start_up_failure(started.reason());
    return 1;
  }
  return wxEntry(argc, argv);
}
