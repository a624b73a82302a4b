#include "mapfile/output/console.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace mapfile {
namespace {

class StdoutSink final : public ConsoleSink {
 public:
  void write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  void flush() override { std::fflush(stdout); }
};

std::mutex sink_mutex;
std::shared_ptr<ConsoleSink> current_sink;

// Held for the two writes of one message, so that a message from another thread can never come
// between a text and its line end. Separate from sink_mutex: a sink may take its time.
std::mutex message_mutex;

std::shared_ptr<ConsoleSink> sink() {
  std::lock_guard lock(sink_mutex);
  if (!current_sink) current_sink = std::make_shared<StdoutSink>();
  return current_sink;
}

}  // namespace

std::shared_ptr<ConsoleSink> install_console_sink(std::shared_ptr<ConsoleSink> replacement) {
  std::lock_guard lock(sink_mutex);
  auto previous = std::move(current_sink);
  current_sink = std::move(replacement);
  return previous;
}

void console_message(std::string_view text) {
  auto out = sink();
  std::lock_guard lock(message_mutex);
  out->write(text);
  out->write("\n");
  out->flush();
}

}  // namespace mapfile
