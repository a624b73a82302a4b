/*
 * Tests the report job from outside, through the calls its page receives, the files in the output
 * folder and the console text. Most tests run the job on their own thread with run(); two use
 * start() and have to wait for the detached thread. A recording page turns each call into a short
 * word, so that a whole job compares as one list. The fixture gives each test a temporary folder,
 * with maps under one subfolder and reports under another, and captures the console.
 */
#include "mapfile/report/report_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <stdexcept>
#include <thread>

#include "mapfile/output/console.h"
#include "mapfile/output/output_file.h"
#include "mapfile/report/page_templates.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Records what a job shows, in order. The job calls it from whichever thread runs the job.
class RecordingPage : public ReportPage {
 public:
  explicit RecordingPage(std::string file_name) : file_name_(std::move(file_name)) {}

  void show_html(std::string page) override {
    // The notice is recognised by its exact text, so this page must be given the same file name as
    // the job. Any other page counts as "report", also the one that tells of files not written.
    const bool notice = page == notice_page(file_name_);
    add(notice ? "notice" : "report", std::move(page));
  }
  void set_sort_keys(std::vector<std::string> keys) override {
    // The keys module, FLASH and RAM become the one entry "keys module FLASH RAM".
    std::string call = "keys";
    for (const auto& key : keys) call += " " + key;
    add(call);
  }
  void select_sort_key(std::string key) override { add("select " + key); }
  void select_first_sort_key() override { add("select first"); }
  void show_failure(std::string reason) override {
    {
      // This block ends before add(), which locks the same mutex and would otherwise deadlock. The
      // reason is stored first, so whoever sees the "failure" entry also finds its reason.
      std::lock_guard lock(mutex_);
      failure_ = std::move(reason);
    }
    add("failure");
  }

  // Hands out a copy made under the lock, so a test can look while a job on another thread is
  // still adding calls.
  Calls calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::string failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }
  std::string last_page() {
    std::lock_guard lock(mutex_);
    return pages_.empty() ? "" : pages_.back();
  }
  // Waits until `count` calls have come; false after a generous time (a broken job).
  bool wait_for_calls(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The condition is checked before the first wait, so calls that came earlier count, and again
    // after each wakeup.
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return calls_.size() >= count; });
  }

 private:
  void add(std::string call, std::string page = {}) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    // Only show_html passes a page; the other calls leave the list alone, so last_page() keeps
    // giving the page last shown.
    if (!page.empty()) pages_.push_back(std::move(page));
    changed_.notify_all();
  }

  std::string file_name_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Calls calls_;
  std::vector<std::string> pages_;
  std::string failure_;
};

// Collects console messages for the time of a test.
class ConsoleCapture : public ConsoleSink {
 public:
  void write(std::string_view text) override {
    std::lock_guard lock(mutex);
    written += text;
  }
  // Guards writes only. The tests read and clear the text without it, which works because those
  // tests run the job on their own thread.
  std::mutex mutex;
  std::string written;
};

class ReportJob : public ::testing::Test {
 protected:
  void SetUp() override {
    console = std::make_shared<ConsoleCapture>();
    // The sink is process-wide, so the one it replaces is kept and put back in TearDown; otherwise
    // later tests would write into this capture.
    previous_console = install_console_sink(console);
    fs::create_directories(out_dir());
  }
  void TearDown() override { install_console_sink(previous_console); }

  // Kept apart from the "maps" folder, so that a listing of it shows what the jobs wrote and not
  // the input.
  fs::path out_dir() const { return dir / "map"; }

  struct Run {
    std::shared_ptr<RecordingPage> page;
    Result<ReportOutput> result;
  };
  Run run(const std::string& file_name, ReportKind kind, std::string sort_key = "module") {
    // The page is shared between the job and the returned Run, so it can still be questioned after
    // the local job is gone.
    auto page = std::make_shared<RecordingPage>(file_name);
    ParseMapFile job(page, (dir / "maps").string(), file_name, kind, out_dir(),
                     std::move(sort_key));
    return {page, job.run()};
  }
  fs::path add_map(const std::string& name, std::string_view text) {
    return dir.write("maps/" + name, text);
  }
  std::vector<std::string> written_files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_dir()))
      names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    // Folders are listed as well as files.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir;
  std::shared_ptr<ConsoleCapture> console;
  std::shared_ptr<ConsoleSink> previous_console;
};

// In FLASH, uart.o takes 0x10 = 16 bytes, the fill 4 and main.o 0x20 = 32, together 52 of 0x1000 =
// 4096. In RAM main.o takes 8 of 0x100 = 256. The *default* line gives no column.
const char* const small_map =
    "Memory Configuration\n"
    "\n"
    "Name             Origin             Length             Attributes\n"
    "FLASH            0x08000000         0x00001000         xr\n"
    "RAM              0x20000000         0x00000100         xrw\n"
    "*default*        0x00000000         0xffffffff\n"
    "\n"
    "Linker script and memory map\n"
    "\n"
    " .text          0x08000000       0x10 lib/libdrv.a(uart.o)\n"
    " *fill*         0x08000010        0x4 \n"
    " .text          0x08000014       0x20 build/main.o\n"
    " .data          0x20000000        0x8 build/main.o\n"
    "\n"
    "OUTPUT(x.elf elf32-littlearm)\n";

TEST_F(ReportJob, ShowsNoticeKeysAndReportInOrderThenWritesTheThreeFiles) {
  add_map("app.elf.map", small_map);
  auto [page, result] = run("app.elf.map", ReportKind::afile, "FLASH");
  ASSERT_TRUE(result.ok()) << result.reason();
  EXPECT_EQ(page->calls(), (Calls{"notice", "keys module FLASH RAM", "select FLASH", "report"}));

  EXPECT_EQ(written_files(),
            (std::vector<std::string>{"app.elf.csv", "app.elf.html", "app.elf.txt"}));
  EXPECT_EQ(result->files.csv, out_dir() / "app.elf.csv");
  // Sorted by FLASH, largest first: 32, 16, 4. The total and limit rows stay at the end and carry
  // no number.
  EXPECT_EQ(testing::read_file(out_dir() / "app.elf.csv"), with_line_ends(",module,FLASH,RAM\n"
                                                                          "1,main.o,32,8\n"
                                                                          "2,libdrv.a,16,0\n"
                                                                          "3,*fill*,4,0\n"
                                                                          ",total,52,8\n"
                                                                          ",limit,4096,256\n"));
  // The .html file is the page shown; the .txt file is the text the job hands back.
  EXPECT_EQ(testing::read_file(out_dir() / "app.elf.html"), with_line_ends(page->last_page()));
  EXPECT_EQ(testing::read_file(out_dir() / "app.elf.txt"), with_line_ends(result->text));
  EXPECT_EQ(result->text.substr(0, result->text.find('\n')), "   module    FLASH  RAM");
  EXPECT_EQ(console->written, "");
}

TEST_F(ReportJob, EndsEarlyWithAReasonAndWritesNothing) {
  // The calls listed for a case leave out the closing "failure", which the loop adds. They show
  // how far the job came: the notice alone when reading the map fails, the keys and the selection
  // too when only the sort key is wrong. In the second case the byte E9 before a line feed is
  // valid neither in UTF-8 nor in GB18030, so the fallback cannot read the map either.
  struct Case {
    const char* what;
    std::string text;  // empty: no file at all
    std::string sort_key;
    Calls calls;
    std::string reason;   // a part of the reason
    std::string console;  // everything written to the console
  } cases[] = {
      {"missing file", "", "module", {"notice"}, "cannot read", ""},
      {"not UTF-8", std::string(small_map) + "caf\xE9\n", "module", {"notice"}, "not UTF-8", ""},
      {"no memory map",
       "Memory Configuration\n\nName Origin Length Attributes\nFLASH 0x0 0x10\n",
       "module",
       {"notice"},
       "has no memory map",
       ""},
      {"no memory map before OUTPUT(",
       "Attributes\nFLASH 0x0 0x10\n\nLinker script and memory map\n .text 0x0 0x4 a.o\n",
       "module",
       {"notice"},
       "has no memory map",
       ""},
      {"no region lines",
       "Memory Configuration\n\nName Origin Length Attributes\n\n"
       "Linker script and memory map\n .text 0x0 0x4 a.o\nOUTPUT(x)\n",
       "module",
       {"notice"},
       "has no memory regions",
       "no memory definite address hint\n"},
      {"no memory configuration",
       "Linker script and memory map\n .text 0x0 0x4 a.o\nOUTPUT(x)\n",
       "module",
       {"notice"},
       "has no memory regions",
       "no memory definite address hint\n"},
      {"a region number that is not hexadecimal",
       "Attributes\nFLASH 0x08g00000 0x10\n\nLinker script and memory map\n.t 0x0 0x4 a.o\nOUTPUT(",
       "module",
       {"notice"},
       "\"0x08g00000\" is not a hexadecimal number",
       ""},
      {"an entry number that is not hexadecimal",
       "Attributes\nFLASH 0x0 0x10\n\nLinker script and memory map\n.t 0x0 0x4z a.o\nOUTPUT(",
       "module",
       {"notice"},
       "\"0x4z\" is not a hexadecimal number",
       ""},
      {"a sort key this map does not offer",
       small_map,
       "CCMRAM",
       {"notice", "keys module FLASH RAM", "select CCMRAM"},
       "no sort key CCMRAM: this map offers module, FLASH, RAM",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases use the name app.map, so the map of the case before has to go; otherwise a case
    // without text would read it instead of finding no file.
    fs::remove_all(dir / "maps");
    if (!c.text.empty()) add_map("app.map", c.text);
    // The capture lasts for the whole test, and each case expects only its own lines.
    console->written.clear();
    auto [page, result] = run("app.map", ReportKind::ofile, c.sort_key);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.reason().find(c.reason), std::string::npos) << result.reason();
    EXPECT_EQ(result.reason().find('\n'), std::string::npos) << "one line: " << result.reason();
    // The page hears why, last, in the words of the result.
    Calls calls = c.calls;
    calls.push_back("failure");
    EXPECT_EQ(page->calls(), calls);
    EXPECT_EQ(page->failure(), result.reason());
    EXPECT_EQ(console->written, c.console);
    // The output folder is not emptied between cases, so a file left by any earlier case would
    // show here too.
    EXPECT_EQ(written_files(), std::vector<std::string>{});
  }
}

TEST_F(ReportJob, AnEmptySortKeySelectsTheFirstKeyAndSortsByModule) {
  add_map("app.map", small_map);
  auto [page, result] = run("app.map", ReportKind::afile, "");
  ASSERT_TRUE(result.ok()) << result.reason();
  // An empty key gives "select first" where the key "module" would give "select module"; the rows
  // are then ordered by name, descending: main.o, libdrv.a, *fill*.
  EXPECT_EQ(page->calls(), (Calls{"notice", "keys module FLASH RAM", "select first", "report"}));
  EXPECT_EQ(testing::read_file(out_dir() / "app.csv"),
            with_line_ends(",module,FLASH,RAM\n1,main.o,32,8\n2,libdrv.a,16,0\n3,*fill*,4,0\n"
                           ",total,52,8\n,limit,4096,256\n"));
}

TEST_F(ReportJob, AGbkMapGivesTheReportOfItsUtf8OriginalAndSaysSoOnTheConsole) {
  // The two maps under one name, so that the pages and files can be alike too.
  for (auto [folder, map] :
       {std::pair{"utf8", "arm_cn_path.map"}, std::pair{"gbk", "arm_cn_path_gbk.map"}})
    dir.write(std::string("maps/") + folder + "/固件.map",
              testing::read_file(testing::fixture(map)));
  // Holds copies of all that one job produced, because the next call of make empties the output
  // folder and the console text.
  struct Made {
    Calls calls;
    std::string page, csv, html, txt, console;
  };
  auto make = [&](const char* folder, ReportKind kind, const std::string& key) {
    console->written.clear();
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    auto page = std::make_shared<RecordingPage>("固件.map");
    auto result = ParseMapFile(page, (dir / "maps" / folder).string(), "固件.map", kind, out_dir(),
                               key)
                      .run();
    EXPECT_TRUE(result.ok()) << result.reason();
    // A lambda that returns a value cannot use ASSERT_TRUE, which returns nothing. The empty
    // result keeps the test from reading a failed one, and the checks on its contents then fail.
    if (!result.ok()) return Made{};
    return Made{page->calls(),
                page->last_page(),
                testing::read_file(result->files.csv),
                testing::read_file(result->files.html),
                testing::read_file(result->files.txt),
                console->written};
  };
  for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
    for (const std::string key : {"module", "FLASH"}) {
      SCOPED_TRACE(key);
      // The two jobs run one after the other, left to right, so they never share the output
      // folder.
      const Made utf8 = make("utf8", kind, key), gbk = make("gbk", kind, key);
      // The archive of the map's Chinese folder has its row.
      EXPECT_NE(utf8.csv.find(",lib驱动.a,"), std::string::npos) << utf8.csv;
      EXPECT_EQ(gbk.calls, utf8.calls);
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole pages.
      EXPECT_TRUE(gbk.page == utf8.page);
      EXPECT_TRUE(gbk.csv == utf8.csv);
      EXPECT_TRUE(gbk.html == utf8.html);
      EXPECT_TRUE(gbk.txt == utf8.txt);
      EXPECT_EQ(utf8.console, "");
      EXPECT_EQ(gbk.console, "固件.map is not UTF-8: read as GB18030\n");
    }
  }
}

TEST_F(ReportJob, TheLastReportOfAMapFileIsWhatItsFilesHold) {
  add_map("app.map", small_map);
  ASSERT_TRUE(run("app.map", ReportKind::afile).result.ok());
  auto [page, result] = run("app.map", ReportKind::ofile);
  ASSERT_TRUE(result.ok());
  // Both kinds write the same names, so the second job replaces all three files. Its table has no
  // fill row, which makes the FLASH total 32 + 16 = 48, where the afile report has 52.
  EXPECT_EQ(testing::read_file(out_dir() / "app.csv"),
            with_line_ends(",module,name,FLASH,RAM\n1,main.o,main.o,32,8\n"
                           "2,libdrv.a,uart.o,16,0\ntotal,,,48,8\nlimit,,,4096,256\n"));
  EXPECT_EQ(testing::read_file(out_dir() / "app.html"), with_line_ends(page->last_page()));
  EXPECT_EQ(testing::read_file(out_dir() / "app.txt"), with_line_ends(result->text));
}

TEST_F(ReportJob, AFileThatCannotBeWrittenStopsTheFilesAfterIt) {
  add_map("app.map", small_map);
  fs::create_directories(out_dir() / "app.html");  // the .html file cannot replace a folder
  auto [page, result] = run("app.map", ReportKind::afile);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.reason().find((out_dir() / "app.html").string()), std::string::npos)
      << result.reason();
  // The report stays shown, now under the reason why its files were not written; the CSV before
  // the failing file holds it, the text file after it is not written.
  EXPECT_EQ(page->calls(),
            (Calls{"notice", "keys module FLASH RAM", "select module", "report", "report"}));
  const std::string shown = page->last_page();
  EXPECT_NE(shown.find("the report of app.map is shown, but its files were not written: cannot"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("<td>main.o</td>"), std::string::npos) << shown;
  // The app.html listed here is the folder made above, not a written file.
  EXPECT_EQ(written_files(), (std::vector<std::string>{"app.csv", "app.html"}));
  EXPECT_NE(testing::read_file(out_dir() / "app.csv").find("total"), std::string::npos);
}

TEST_F(ReportJob, WritesItsFilesOnlyWhileHoldingTheLock) {
  add_map("app.map", small_map);
  auto page = std::make_shared<RecordingPage>("app.map");
  {
    // Taken before the job starts, so the job cannot reach its first write until this block ends.
    std::unique_lock files(report_files_mutex());
    ParseMapFile::start(
        ParseMapFile(page, (dir / "maps").string(), "app.map", ReportKind::afile, out_dir()));
    // The four calls are the notice, the keys, the selection and the report; the job makes no
    // further call when its writes succeed.
    ASSERT_TRUE(page->wait_for_calls(4));
    // The job has shown its report and now waits for the lock: no file yet.
    EXPECT_EQ(written_files(), std::vector<std::string>{});
  }
  // Each file appears whole (renamed into place); the text file comes last.
  for (int i = 0; i < 6000 && !fs::exists(out_dir() / "app.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above polls because a detached job gives no sign of its end; it gives up after 6000
  // steps of 10 ms, about a minute. Once the text file exists, the two written before it do too.
  EXPECT_EQ(written_files(), (std::vector<std::string>{"app.csv", "app.html", "app.txt"}));
}

// Signals when the job's thread lets go of its page, which it does after its last step.
class ThrowingPage : public ReportPage {
 public:
  explicit ThrowingPage(std::promise<void>* gone) : gone_(gone) {}
  // Runs when the last shared pointer to the page goes. The test keeps none, so that is when the
  // job is destroyed with its thread's function.
  ~ThrowingPage() override { gone_->set_value(); }
  // Throws at the notice, the job's first call, so the map is never read. The handler in start()
  // then calls show_failure, which does nothing here.
  void show_html(std::string) override { throw std::runtime_error("page broke"); }
  void set_sort_keys(std::vector<std::string>) override {}
  void select_sort_key(std::string) override {}
  void select_first_sort_key() override {}
  void show_failure(std::string) override {}

 private:
  // Borrowed from the test, which must keep the promise alive until the destructor has run;
  // waiting on the future sees to that.
  std::promise<void>* gone_;
};

TEST_F(ReportJob, NoExceptionEscapesTheJobsThread) {
  add_map("app.map", small_map);
  std::promise<void> gone;
  auto ended = gone.get_future();
  ParseMapFile::start(ParseMapFile(std::make_shared<ThrowingPage>(&gone), (dir / "maps").string(),
                                   "app.map", ReportKind::afile, out_dir()));
  // An exception that escaped would have ended the process here.
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // The job ended at its first step, long before the files.
  EXPECT_EQ(written_files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace mapfile
