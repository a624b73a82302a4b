#include "pages/gui_thread.h"

#include <wx/app.h>
#include <wx/thread.h>

namespace pages {

void post_to_gui_thread(std::function<void()> call) {
  // CallAfter queues an event on the application object; queueing is safe from any thread.
  if (wxTheApp) wxTheApp->CallAfter(std::move(call));
}

bool on_gui_thread() { return wxThread::IsMain(); }

}  // namespace pages
