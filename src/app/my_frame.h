#pragma once
// The main window: title, icon, the File menu, the notebook that holds the pages, and the question
// before exit. It only assembles: every page is its own class, built on the notebook.
//
// GUI thread only.

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <functional>

#include "build/page_generation.h"
#include "pages/memory_map_page.h"
#include "pages/overview_page.h"
#include "pages/page_map1.h"

namespace app {

// The question asked on every close request, shown as a modal message dialog without parent.
struct ExitQuestion {
  wxString message;
  wxString caption;
  long style;
};
ExitQuestion exit_question();

// Shows exit_question() modally and returns the dialog's answer (wxID_YES, wxID_NO, ...).
int ask_exit_with_dialog();

// Ends the process at once with status 0, after flushing stdout and stderr. Running jobs are
// abandoned wherever they are; nothing waits for them.
[[noreturn]] void end_process_now();

// Opens `folder` with the desktop's default handler, normally the file manager. The outcome is not
// examined: if nothing opens it, there is nothing to report.
void open_with_default_application(const wxString& folder);

class MyFrame : public wxFrame {
 public:
  MyFrame();

  // Replaceable so that tests answer the question, survive the exit and open no file manager.
  // Called on the GUI thread from OnClose and OnOpen; they default to ask_exit_with_dialog,
  // end_process_now and open_with_default_application.
  std::function<int()> ask_exit;
  std::function<void()> end_process;
  std::function<void(const wxString& folder)> open_folder;

  wxPanel* panel = nullptr;           // the frame's only child, filling it
  wxAuiNotebook* notebook = nullptr;  // on panel; the parent of every page
  wxMenuItem* open = nullptr;         // File > Open Tool Folder

  // The pages, children of the notebook, which owns them: page_generation, page_map1, page_map2 and
  // page_map3 each join here as a member when their class exists.
  // The build page has no tab until Ctrl+B gives it one.
  build::PageGeneration* page_generation = nullptr;

  pages::PageMap1* page_map1 = nullptr;  // " Cross Reference Table "
  pages::PageMap2* page_map2 = nullptr;  // " Memory Map(.a) "
  pages::PageMap3* page_map3 = nullptr;  // " Memory Map(.o) "
  pages::PageOverview* page_overview = nullptr;  // " Overview "

  // The command of Ctrl+B: adds the build page as a tab, or takes its tab away again.
  const int toggle_build_page_id;

 private:
  void OnOpen(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnToggleBuildPage(wxCommandEvent& event);
};

}  // namespace app
