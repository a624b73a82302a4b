#pragma once
// The process-wide console output. A console message is a text followed by a line end; it reaches
// the installed sink as two writes, the text and then "\n". Until a sink is installed (the build
// page installs its log), messages go to standard output.
//
// Any thread may write: the two writes of one message are never separated by another thread's
// message, so the sink itself needs no lock to keep lines whole. Installing a sink is meant for
// start-up; the sink must outlive the process's writers, so it is never uninstalled while jobs may
// still run.

#include <memory>
#include <string_view>

namespace mapfile {

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void write(std::string_view text) = 0;
  virtual void flush() {}
};

// Installs `sink` as the console output and returns the one it replaces (nullptr for stdout).
std::shared_ptr<ConsoleSink> install_console_sink(std::shared_ptr<ConsoleSink> sink);

// Writes `text` and then "\n" to the console output, as one message.
void console_message(std::string_view text);

}  // namespace mapfile
