#pragma once
// The one way in which a job's thread reaches a page.
//
// Jobs run on threads of their own; widgets may be touched on the GUI thread only. A job therefore
// never calls a page directly: it posts a call with post_to_gui_thread(), and the call runs later on
// the GUI thread, in posting order, between other events. Posting never blocks the job.

#include <wx/debug.h>

#include <functional>

namespace pages {

// Runs `call` on the GUI thread. Safe from any thread while the application object exists.
void post_to_gui_thread(std::function<void()> call);

// True on the thread that runs the GUI event loop.
bool on_gui_thread();

}  // namespace pages

// Debug builds check that page code meant for the GUI thread runs there.
#define PAGES_ASSERT_GUI_THREAD() wxASSERT_MSG(pages::on_gui_thread(), "not on the GUI thread")
