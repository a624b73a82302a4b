#pragma once
// Support for the GUI tests, which drive real windows under a display (xvfb-run -a when there is
// none).
//
// gui_test_main.cpp initialises wxWidgets once for the whole run, before any test, and cleans it
// up after the last one. It also installs the process's tool folders (app::tool_folders()) below a
// fresh temporary folder, with `map` created, so that tests never write into the build tree; the
// folder is removed at the end of the run. Tests read the folders through app::tool_folders().
//
// Everything here is for the GUI thread, which is the thread that runs the tests.

#include <chrono>
#include <functional>

namespace gui_test {

// A generous bound for waits on things that do happen in a working program: it only keeps a broken
// test from hanging, and no test asserts how long anything takes.
inline constexpr std::chrono::seconds generous_timeout{60};

// Processes GUI events (native events, calls posted with CallAfter from any thread, idle handling
// and pending window deletions) until `done` returns true or `timeout` passes. Returns the last
// value of `done`. `done` is evaluated on the GUI thread between rounds of events.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = generous_timeout);

// Processes the GUI events that are pending now, once.
void pump_pending();

}  // namespace gui_test
