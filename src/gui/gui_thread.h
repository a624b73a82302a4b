#pragma once
// The one way from a job's thread to the GUI.
//
// Rule: a widget is touched only on the GUI thread. A job computes on its own thread and reaches
// its page only through calls that it posts here; the GUI thread runs them in the order in which
// they were posted, whichever threads posted them. All posts go through the application object,
// one queue, so a job's log lines are in the log before a notice that it requests after them.

#include <wx/debug.h>

#include <functional>

namespace gui {

// Queues `call` for the GUI thread (wxApp::CallAfter) and returns at once, from any thread,
// the GUI thread included. Calls posted when no application exists any more are dropped.
void post_to_gui_thread(std::function<void()> call);

// True on the thread that runs the GUI event loop.
bool on_gui_thread();

// Debug builds: asserts that the caller is the GUI thread.
inline void assert_gui_thread() { wxASSERT_MSG(on_gui_thread(), "called off the GUI thread"); }

}  // namespace gui
