/*
 * Runs OverviewJob from start to end against a page that only records what it is told, then checks
 * the order and wording of those calls and the result handed over. Each test owns a Shown, lends
 * it to a RecordingPage and reads it once run() has returned. The GBK test also swaps the console
 * sink for a capturing one and has to put the old one back. The last test needs no job: it
 * compares the text of why_it_is_here with whole expected answers.
 */
#include "mapfile/overview/overview_job.h"

#include <gtest/gtest.h>

#include <mutex>

#include "mapfile/output/console.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;

// What the job showed, in order.
struct Shown {
  std::vector<std::string> calls;
  std::shared_ptr<const OverviewResult> result;
};

// Holds the test's Shown by reference, so the Shown must outlive the page. The job gets the page
// as a shared_ptr, and the test looks at the Shown alone.
class RecordingPage final : public OverviewPage {
 public:
  explicit RecordingPage(Shown& shown) : shown_(shown) {}
  void show_notice(std::string text) override { shown_.calls.push_back("notice: " + text); }
  void show_overview(std::shared_ptr<const OverviewResult> result) override {
    // The name is read before the move on the next line, which leaves result null.
    shown_.calls.push_back("overview of " + result->map_name);
    shown_.result = std::move(result);
  }
  void show_failure(std::string reason) override { shown_.calls.push_back("failure: " + reason); }

 private:
  Shown& shown_;
};

TEST(OverviewJob, ShowsItsNoticeThenTheOverviewWithTheMapText) {
  Shown shown;
  OverviewJob(std::make_shared<RecordingPage>(shown),
              path_text(testing::fixture("")), "arm_en.map")
      .run();
  ASSERT_EQ(shown.calls,
            (std::vector<std::string>{"notice: parsing arm_en.map ...", "overview of arm_en.map"}));
  ASSERT_NE(shown.result, nullptr);
  EXPECT_EQ(shown.result->overview.regions.size(), 3u);
  EXPECT_EQ(*shown.result->map_text, testing::read_file(testing::fixture("arm_en.map")));
}

TEST(OverviewJob, AFailedJobSaysWhy) {
  testing::TempDir dir;
  dir.write("plain.map", "no memory map in here\n");
  // absent.map is never written to dir, so the job fails on reading it; plain.map can be read but
  // holds nothing to parse. Both still show the notice first, hence two calls.
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"absent.map", "absent.map"},
      {"plain.map", "has no memory map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shown shown;
    OverviewJob(std::make_shared<RecordingPage>(shown), path_text(dir.path()), c.name).run();
    ASSERT_EQ(shown.calls.size(), 2u);
    EXPECT_EQ(shown.calls[0], std::string("notice: parsing ") + c.name + " ...");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(shown.calls[1].rfind("failure: ", 0), 0u);
    EXPECT_NE(shown.calls[1].find(c.reason), std::string::npos) << shown.calls[1];
    EXPECT_EQ(shown.result, nullptr);
  }
}

// Collects console messages for the time of a test.
class ConsoleCapture final : public ConsoleSink {
 public:
  // Appends without a separator, so the newline expected below is part of what was written.
  void write(std::string_view text) override {
    std::lock_guard lock(mutex);
    written += text;
  }
  std::mutex mutex;
  std::string written;
};

TEST(OverviewJob, AGbkMapGivesTheOverviewOfItsUtf8TextAndSaysSoOnTheConsole) {
  auto console = std::make_shared<ConsoleCapture>();
  auto previous = install_console_sink(console);
  Shown utf8, gbk;
  OverviewJob(std::make_shared<RecordingPage>(utf8), path_text(testing::fixture("")),
              "arm_cn_path.map")
      .run();
  // Checked between the two runs, so that the message found after the second one can only come
  // from the GBK map.
  EXPECT_EQ(console->written, "");
  OverviewJob(std::make_shared<RecordingPage>(gbk), path_text(testing::fixture("")),
              "arm_cn_path_gbk.map")
      .run();
  // Must come before the ASSERT below, which leaves the test when it fails and would keep the
  // capture installed for later tests.
  install_console_sink(previous);
  EXPECT_EQ(console->written, "arm_cn_path_gbk.map is not UTF-8: read as GB18030\n");
  ASSERT_TRUE(utf8.result && gbk.result);
  EXPECT_TRUE(*gbk.result->map_text == *utf8.result->map_text);
  EXPECT_EQ(gbk.result->overview.regions.size(), utf8.result->overview.regions.size());
}

TEST(WhyItIsHere, AnswersAsTheCommandLineAndFallsBackToTheMember) {
  const std::string text = testing::read_file(testing::fixture("arm_en.map"));
  // A chain reads from left to right: each item was linked for the one after the arrow, through
  // the symbol in brackets. With an unknown name the member decides: given, its chain follows the
  // "no archive member or symbol" line; empty, that line is the whole answer.
  const struct {
    const char* name;
    const char* member;
    const char* expected;
  } cases[] = {
      {"libgcc.a(_udivmoddi4.o)", "",
       "libgcc.a(_udivmoddi4.o) <- libgcc.a(_aeabi_uldivmod.o) (__udivmoddi4) <- "
       "libutil.a(util.o) (__aeabi_uldivmod) <- build/util.o (util_clamp)\n"},
      {"main", "",
       "main is defined in build/main.o, a file of the link's command line: no archive member "
       "was linked for it\n"},
      {"no_such_symbol", "libdrv.a(uart.o)",
       "no archive member or symbol no_such_symbol in this map\n"
       "no_such_symbol lies in libdrv.a(uart.o):\n"
       "libdrv.a(uart.o) <- build/main.o (uart_init)\n"},
      {"no_such_symbol", "", "no archive member or symbol no_such_symbol in this map\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(why_it_is_here(text, c.name, c.member), c.expected);
}

}  // namespace
}  // namespace mapfile
