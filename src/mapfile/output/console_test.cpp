#include "mapfile/output/console.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mapfile {
namespace {

// Records every write in order. It takes its own lock only to keep the vector sound; it does
// nothing to keep a message's two writes together, which is the console's job.
class RecordingSink : public ConsoleSink {
 public:
  void write(std::string_view text) override {
    {
      std::lock_guard lock(mutex);
      writes.emplace_back(text);
    }
    // Widens the window between a message's text and its line end.
    std::this_thread::yield();
  }
  std::mutex mutex;
  std::vector<std::string> writes;
};

// Installs a sink for one test and puts the previous one back.
class ScopedSink {
 public:
  explicit ScopedSink(std::shared_ptr<ConsoleSink> sink)
      : previous_(install_console_sink(std::move(sink))) {}
  ~ScopedSink() { install_console_sink(previous_); }

 private:
  std::shared_ptr<ConsoleSink> previous_;
};

TEST(ConsoleMessage, ReachesTheSinkAsTextThenLineEnd) {
  auto sink = std::make_shared<RecordingSink>();
  ScopedSink scoped(sink);
  console_message("\n开始解压文件");
  console_message("");
  EXPECT_EQ(sink->writes, (std::vector<std::string>{"\n开始解压文件", "\n", "", "\n"}));
}

TEST(ConsoleMessage, MessagesFromManyThreadsKeepTheirLineEnds) {
  auto sink = std::make_shared<RecordingSink>();
  ScopedSink scoped(sink);
  constexpr int threads = 8;
  constexpr int messages = 300;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([t] {
      for (int m = 0; m < messages; ++m)
        console_message("thread " + std::to_string(t) + " line " + std::to_string(m));
    });
  for (auto& w : writers) w.join();

  ASSERT_EQ(sink->writes.size(), std::size_t{2 * threads * messages});
  std::vector<int> next(threads, 0);
  for (std::size_t i = 0; i < sink->writes.size(); i += 2) {
    ASSERT_EQ(sink->writes[i + 1], "\n") << "after " << sink->writes[i];
    int t = std::stoi(sink->writes[i].substr(7));
    EXPECT_EQ(sink->writes[i], "thread " + std::to_string(t) + " line " + std::to_string(next[t]));
    ++next[t];
  }
}

}  // namespace
}  // namespace mapfile
