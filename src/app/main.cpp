// Start-up: the tool folders are fixed before the GUI application exists, so a tool folder in which
// `map` cannot be made ends the program with one line on stderr and no window (and without needing
// a display). Then the application is created, the main window shown, centred, and the event loop
// runs until the user confirms the exit.

#include <wx/app.h>

#include <cstdio>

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

int main(int argc, char** argv) {
  if (auto started = app::start_tool_folders(); !started) {
    std::fprintf(stderr, "parsetool: %s\n", started.reason().c_str());
    return 1;
  }
  return wxEntry(argc, argv);
}
