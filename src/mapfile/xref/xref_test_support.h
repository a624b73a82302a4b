#pragma once
// Test helpers for the cross-reference analysis: a page that records what a job shows, and a
// compact text form of a tree model.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mapfile/xref/xref_job.h"

namespace mapfile {

// Records the steps a job asks for, from whichever thread calls.
class RecordingPage : public CrossRefPage {
 public:
  void show_placeholder() override { record("placeholder", nullptr); }
  void show_data_set(std::shared_ptr<const CrossRefDataSet> data_set) override {
    std::string step = "data " + data_set->filename;
    record(std::move(step), std::move(data_set));
  }
  void show_failure(std::string reason) override { record("failure: " + reason, nullptr); }

  std::vector<std::string> steps() const {
    std::lock_guard lock(mutex_);
    return steps_;
  }
  std::shared_ptr<const CrossRefDataSet> last_data_set() const {
    std::lock_guard lock(mutex_);
    return last_;
  }
  std::thread::id step_thread() const {
    std::lock_guard lock(mutex_);
    return thread_;
  }
  // Waits (up to a minute, as a guard against a hung job) until `n` steps were recorded.
  bool wait_for_steps(std::size_t n) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return steps_.size() >= n; });
  }

 private:
  void record(std::string step, std::shared_ptr<const CrossRefDataSet> data_set) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
    if (data_set) last_ = std::move(data_set);
    thread_ = std::this_thread::get_id();
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> steps_;
  std::shared_ptr<const CrossRefDataSet> last_;
  std::thread::id thread_;
};

// "label(child child) label": siblings separated by blanks, children in parentheses.
inline std::string show(const TreeModel& model) {
  std::string out;
  for (const TreeNode& node : model) {
    if (!out.empty()) out += ' ';
    out += node.label;
    if (!node.children.empty()) out += "(" + show(node.children) + ")";
  }
  return out;
}

}  // namespace mapfile
