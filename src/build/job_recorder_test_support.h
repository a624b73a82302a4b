#pragma once
// For tests of the build jobs: a console sink and a notice target that record, in one list and
// in order, every console message and every notice a job produces, without a window.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "build/notice.h"
#include "mapfile/output/console.h"

namespace build::testing {

class JobRecorder : public mapfile::ConsoleSink, public NoticeTarget {
 public:
  // A console message arrives as its text and then "\n"; it is recorded once, as its text.
  void write(std::string_view text) override {
    std::lock_guard lock(mutex_);
    if (text == "\n" && pending_) {
      events_.push_back(std::move(*pending_));
      pending_.reset();
    } else {
      pending_ = std::string(text);
    }
  }

  void OnMessage(const std::string& type, const std::string& info) override {
    std::lock_guard lock(mutex_);
    events_.push_back("notice " + type + ": " + info);
  }

  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::optional<std::string> pending_;
};

// Makes `sink` the console output for the life of the object, then puts the previous one back.
class ScopedConsoleSink {
 public:
  explicit ScopedConsoleSink(std::shared_ptr<mapfile::ConsoleSink> sink)
      : previous_(mapfile::install_console_sink(std::move(sink))) {}
  ~ScopedConsoleSink() { mapfile::install_console_sink(previous_); }
  ScopedConsoleSink(const ScopedConsoleSink&) = delete;
  ScopedConsoleSink& operator=(const ScopedConsoleSink&) = delete;

 private:
  std::shared_ptr<mapfile::ConsoleSink> previous_;
};

}  // namespace build::testing
