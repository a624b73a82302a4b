/*
 * Hands closures to the wxWidgets application object and identifies the main thread.
 */
#include "gui/gui_thread.h"

#include <wx/app.h>
#include <wx/thread.h>

namespace gui {

void post_to_gui_thread(std::function<void()> call) {
  if (wxAppConsole* app = wxTheApp) app->CallAfter(std::move(call));
}

bool on_gui_thread() { return wxThread::IsMain(); }

}  // namespace gui
