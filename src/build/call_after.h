#pragma once
// call_after: a function made callable from any thread by running it on the GUI thread.

#include <functional>
#include <type_traits>
#include <utility>

#include "gui/gui_thread.h"

namespace build {

// Turns `function` into one whose every call posts a call of `function`, with copies of the same
// arguments, to the GUI thread (post_to_gui_thread) and returns at once without a result. The
// arguments are copied on the calling thread, so they may refer to the caller's data.
template <class... Args>
std::function<void(Args...)> call_after(std::function<void(Args...)> function) {
  return [function = std::move(function)](Args... args) {
    gui::post_to_gui_thread(
        [function, ... copies = std::decay_t<Args>(args)]() mutable { function(copies...); });
  };
}

}  // namespace build
