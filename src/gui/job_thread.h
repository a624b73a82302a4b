#pragma once
// Jobs are one-shot workers on detached threads: nothing queues, waits for or cancels them, and
// they do not keep the process alive. No wxWidgets here.

#include <functional>

namespace gui {

// Runs `body` on a new detached thread. No exception escapes that thread: a job that throws ends
// there, quietly, like any failed job. If no thread can be started the job does not run.
void start_detached(std::function<void()> body);

}  // namespace gui
