/*
 * Starts detached threads; the inner catch prevents std::terminate, the outer absorbs a failed
 * start.
 */
#include "gui/job_thread.h"

#include <system_error>
#include <thread>

namespace gui {

void start_detached(std::function<void()> body) {
  try {
    std::thread([body = std::move(body)] {
      try {
        body();
      } catch (...) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace gui
