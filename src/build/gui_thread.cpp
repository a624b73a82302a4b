/*
 * Queues work for the application's event loop; a call posted while no application object exists
 * is dropped.
 */
#include "build/gui_thread.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/thread.h>

namespace build {

void post_to_gui_thread(std::function<void()> call) {
  if (wxAppConsole* app = wxTheApp) app->CallAfter(std::move(call));
}

void assert_gui_thread() { wxASSERT_MSG(wxThread::IsMain(), "called off the GUI thread"); }

}  // namespace build
