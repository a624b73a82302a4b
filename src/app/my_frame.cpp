#include "app/my_frame.h"

#include <wx/accel.h>
#include <wx/aui/tabart.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>

#include "app/logo_png.h"
#include "app/tool_folders.h"
#include "gui/wx_path.h"

namespace app {

namespace {

// The window icon, decoded from the embedded logo.
wxIcon logo_icon() {
  // Registered once for the process; the pages may load PNG images through it as well.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(logo, logo_size);
  wxImage image(stream, wxBITMAP_TYPE_PNG);
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  return icon;
}

}  // namespace

ExitQuestion exit_question() {
  return {"Do you wish to exit?", "Warn", wxYES_NO | wxICON_INFORMATION};
}

int ask_exit_with_dialog() {
  const ExitQuestion question = exit_question();
  wxMessageDialog dialog(nullptr, question.message, question.caption, question.style);
  return dialog.ShowModal();
}

void end_process_now() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

MyFrame::MyFrame()
    : wxFrame(nullptr, wxID_ANY, "Tessivar Lab Parse Tool", wxDefaultPosition, wxSize(1200, 700),
              wxDEFAULT_FRAME_STYLE),
      ask_exit(ask_exit_with_dialog),
      end_process(end_process_now),
      open_folder(open_with_default_application),
      toggle_build_page_id(NewControlId()) {
  SetIcon(logo_icon());

  auto* file = new wxMenu;
  open = file->Append(wxID_ANY, "Open Tool Folder");
  Bind(wxEVT_MENU, &MyFrame::OnOpen, this, open->GetId());
  auto* menu_bar = new wxMenuBar;
  menu_bar->Append(file, "&File");
  SetMenuBar(menu_bar);

  Bind(wxEVT_CLOSE_WINDOW, &MyFrame::OnClose, this);

  // The build page is reached by an accelerator, not a menu item: the File menu keeps its one item.
  wxAcceleratorEntry toggle_build_page(wxACCEL_CTRL, 'B', toggle_build_page_id);
  SetAcceleratorTable(wxAcceleratorTable(1, &toggle_build_page));
  Bind(wxEVT_MENU, &MyFrame::OnToggleBuildPage, this, toggle_build_page_id);

  panel = new wxPanel(this);
  // Scroll buttons only: no close buttons on the tabs, no dragging or splitting them off. The
  // generic art draws rounded browser-style tabs on every platform (the default art is native
  // and square on Windows).
  notebook =
      new wxAuiNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_NB_SCROLL_BUTTONS);
  notebook->SetArtProvider(new wxAuiGenericTabArt);

  // ---- Pages -------------------------------------------------------------------------------
  // Created as children of the notebook, one line each, in this order: page_generation (the build
  // page), page_map1 (cross-reference), page_map2 (memory map of archives), page_map3 (memory map
  // of object files). The build page must come first: it makes its log the console sink, and the
  // pages after it may already write to the console while they are built.
  page_generation = new build::PageGeneration(notebook);
  page_generation->Hide();  // a child without a tab would otherwise show over the notebook
  page_map1 = new pages::PageMap1(notebook);
  page_map2 = new pages::PageMap2(notebook, tool_folders().mapdir);
  page_map3 = new pages::PageMap3(notebook, tool_folders().mapdir);
  page_overview = new pages::PageOverview(notebook, tool_folders().mapdir);

  // ---- Tabs --------------------------------------------------------------------------------
  // Added without selecting, so the first tab added is the one shown at start, in this order:
  // page_map1 " Cross Reference Table ", page_map2 " Memory Map(.a) ", page_map3
  // " Memory Map(.o) ". Each caption keeps its leading and trailing blank. The build page gets no
  // tab.
  notebook->AddPage(page_map1, " Cross Reference Table ");
  notebook->AddPage(page_map2, " Memory Map(.a) ");
  notebook->AddPage(page_map3, " Memory Map(.o) ");
  // After the memory pages: the region bars and treemap of a map. The build page's tab, when
  // Ctrl+B gives it one, comes after it.
  notebook->AddPage(page_overview, " Overview ");

  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(notebook, 1, wxEXPAND | wxALL, 10);
  panel->SetSizer(sizer);
}

void open_with_default_application(const wxString& folder) { wxLaunchDefaultApplication(folder); }

void MyFrame::OnOpen(wxCommandEvent&) { open_folder(gui::to_wx(tool_folders().homedir)); }

void MyFrame::OnToggleBuildPage(wxCommandEvent&) {
  const int index = notebook->GetPageIndex(page_generation);
  if (index == wxNOT_FOUND)
    notebook->AddPage(page_generation, " SDK Build ", true);
  else
    notebook->RemovePage(index);  // not DeletePage: the page, its log and its jobs live on
}

void MyFrame::OnClose(wxCloseEvent& event) {
  if (ask_exit() == wxID_NO) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  Destroy();
  end_process();
}

}  // namespace app
