#pragma once
// The console sink over the build page's log: every console message of the program ends up there.

#include <wx/textctrl.h>

#include <memory>
#include <string_view>

#include "mapfile/output/console.h"

namespace build {

class RedirectText : public mapfile::ConsoleSink {
 public:
  // GUI thread. The sink does not own the log; it stops writing when the log is destroyed, so
  // messages still posted then, at the end of the process, are dropped.
  explicit RedirectText(wxTextCtrl* out);

  // Any thread, the GUI thread included: posts the grey default style and the text, appended at
  // the end of the log exactly as it comes (bytes that are not UTF-8 replaced by U+FFFD). Never
  // touches the log itself and never waits.
  void write(std::string_view text) override;

  // Nothing is buffered.
  void flush() override {}

 private:
  // The log while it exists, null after it is destroyed. Read and written on the GUI thread
  // only; shared with the calls in flight, which may run after the sink is gone.
  struct Log {
    wxTextCtrl* control;
  };
  std::shared_ptr<Log> out;
};

}  // namespace build
