// Jobs against the file system at its worst: a map file that grows or shrinks while a job reads
// it, an output folder that is removed, output files that are read-only. A report job gives the
// report of a map it read whole, or ends with a reason; a cross-reference job likewise; neither
// crashes, hangs or leaves a file half written.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "mapfile/output/output_file.h"
#include "mapfile/report/report_job.h"
#include "mapfile/test_files.h"
#include "mapfile/xref/xref_job.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;

class RecordingPage : public ReportPage {
 public:
  void show_html(std::string page) override { pages.push_back(std::move(page)); }
  void set_sort_keys(std::vector<std::string>) override {}
  void select_sort_key(std::string) override {}
  void select_first_sort_key() override {}
  void show_failure(std::string) override {}
  std::vector<std::string> pages;
};

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    full_map = testing::read_file(testing::fixture("arm_en.map"));
    fs::create_directories(out_dir());
    auto expected = run_job(dir.write("alone/app.map", full_map).parent_path(), out_dir());
    ASSERT_TRUE(expected.ok()) << expected.reason();
    expected_csv = testing::read_file(expected->files.csv);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
  }

  fs::path out_dir() const { return dir / "map"; }

  // Calls `job` `times` times while another thread keeps removing the output folder and making it
  // again. The folder goes as a user deleting it would: its files one by one, then the folder (not
  // fs::remove_all, which with the MinGW runtime can loop for ever while another thread renames
  // files into the folder it is emptying).
  template <class Job>
  void while_the_output_folder_comes_and_goes(int times, Job job) {
    std::atomic<bool> stop{false};
    std::thread remover([&] {
      std::error_code ec;
      while (!stop) {
        for (fs::directory_iterator it(out_dir(), ec), end; !ec && it != end; it.increment(ec))
          fs::remove(it->path(), ec);
        fs::remove(out_dir(), ec);
        fs::create_directories(out_dir(), ec);
      }
    });
    for (int i = 0; i < times; ++i) job();
    stop = true;
    remover.join();
  }

  // Calls `job` over and over, at least three times, while another thread appends `text` to the
  // empty file `map` in small pieces that cut multi-byte characters apart, as a linker writing it
  // would: every call meets some prefix of it.
  template <class Job>
  void while_the_map_grows(const fs::path& map, const std::string& text, Job job) {
    fs::create_directories(map.parent_path());
    std::ofstream(map, std::ios::binary).close();
    std::atomic<bool> written{false};
    std::thread writer([&] {
      std::ofstream out(map, std::ios::binary | std::ios::app);
      for (std::size_t at = 0; at < text.size(); at += 4093) {
        out << text.substr(at, 4093) << std::flush;
        // Paces the writer so that jobs meet the file at many lengths.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      written = true;
    });
    for (int calls = 0; !written || calls < 3; ++calls) job();
    writer.join();
  }

  Result<ReportOutput> run_job(const fs::path& folder, const fs::path& out,
                               std::shared_ptr<RecordingPage> page = nullptr) {
    if (!page) page = std::make_shared<RecordingPage>();
    return ParseMapFile(page, folder.string(), "app.map", ReportKind::afile, out).run();
  }

  // A job either made the whole report of the map, or ended with a reason in one line.
  void expect_report_or_reason(const Result<ReportOutput>& result) {
    if (result.ok()) {
      EXPECT_EQ(testing::read_file(result->files.csv), expected_csv);
    } else {
      EXPECT_FALSE(result.reason().empty());
      EXPECT_EQ(result.reason().find('\n'), std::string::npos) << result.reason();
    }
  }

  testing::TempDir dir;
  std::string full_map;
  std::string expected_csv;
};

TEST_F(HostileFiles, AMapFileThatGrowsWhileJobsReadIt) {
  // A table in Chinese follows the map, so that the pieces cut multi-byte characters apart.
  const std::string grown = full_map + "\n交叉引用表\n\n符号                文件\n函数甲 build/main.o\n";
  const fs::path map = dir / "maps" / "app.map";
  while_the_map_grows(map, grown,
                      [&] { expect_report_or_reason(run_job(map.parent_path(), out_dir())); });
  auto last = run_job(map.parent_path(), out_dir());
  ASSERT_TRUE(last.ok()) << last.reason();
  EXPECT_EQ(testing::read_file(last->files.csv), expected_csv);
}

TEST_F(HostileFiles, AMapFileTruncatedWhileJobsReadIt) {
  // Another program keeps cutting the file short and writing it again.
  const fs::path map = dir.write("maps/app.map", full_map);
  std::atomic<bool> stop{false};
  std::thread cutter([&] {
    std::mt19937 random(3);
    while (!stop) {
      fs::resize_file(map, random() % full_map.size());
      std::ofstream(map, std::ios::binary) << full_map;
      // The whole file stands for a moment, so that some jobs read all of it.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  for (int i = 0; i < 40; ++i) expect_report_or_reason(run_job(map.parent_path(), out_dir()));
  stop = true;
  cutter.join();
}

TEST_F(HostileFiles, TheOutputFolderRemovedEndsTheJobAtItsFirstFile) {
  const fs::path maps = dir.write("maps/app.map", full_map).parent_path();
  fs::remove_all(out_dir());
  auto page = std::make_shared<RecordingPage>();
  auto result = run_job(maps, out_dir(), page);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.reason().rfind("cannot write " + (out_dir() / "app.csv").string(), 0), 0u)
      << result.reason();
  // The report was shown before the files, and stays shown under the reason; the folder is not
  // made again behind the user's back.
  ASSERT_EQ(page->pages.size(), 3u);
  EXPECT_NE(page->pages[1].find("libdrv.a"), std::string::npos);
  EXPECT_NE(page->pages[2].find("its files were not written: cannot write"), std::string::npos);
  EXPECT_NE(page->pages[2].find("libdrv.a"), std::string::npos);
  EXPECT_FALSE(fs::exists(out_dir()));
}

TEST_F(HostileFiles, TheOutputFolderComingAndGoingWhileJobsWrite) {
  const fs::path maps = dir.write("maps/app.map", full_map).parent_path();
  while_the_output_folder_comes_and_goes(20, [&] {
    auto result = run_job(maps, out_dir());
    if (!result.ok()) {
      EXPECT_EQ(result.reason().rfind("cannot write " + out_dir().string(), 0), 0u)
          << result.reason();
    }
  });
}

TEST_F(HostileFiles, ReadOnlyOutputFilesAreKeptAndTheJobSaysWhy) {
  const fs::path maps = dir.write("maps/app.map", full_map).parent_path();
  const ReportFiles files = report_files(out_dir(), "app.map");
  for (const fs::path* file : {&files.csv, &files.html, &files.txt}) {
    ASSERT_TRUE(write_output_file(*file, "kept\n").ok());
    fs::permissions(*file, fs::perms::owner_read | fs::perms::group_read);
  }
  auto result = run_job(maps, out_dir());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.reason(), "cannot write " + files.csv.string() + ": the file is read-only");
  for (const fs::path* file : {&files.csv, &files.html, &files.txt})
    EXPECT_EQ(testing::read_file(*file), with_line_ends("kept\n")) << *file;
}

// The cross-reference job writes its intermediate files into the `map` folder and reads two of them
// back: a folder that disappears under it ends the job with a reason, never with a wrong tree.
TEST_F(HostileFiles, CrossReferenceJobsWhileTheMapFolderComesAndGoes) {
  const fs::path maps = dir.write("maps/app.map", full_map).parent_path();
  fs::create_directories(dir / "reference");
  auto reference =
      ReadMapFile(nullptr, maps, "app.map", IntermediateFiles::in(dir / "reference")).run();
  ASSERT_TRUE(reference.ok()) << reference.reason();

  while_the_output_folder_comes_and_goes(20, [&] {
    auto result = ReadMapFile(nullptr, maps, "app.map", IntermediateFiles::in(out_dir())).run();
    if (result.ok()) {
      EXPECT_EQ(result->data_set->rootlist1, reference->data_set->rootlist1);
      EXPECT_EQ(result->data_set->rootlist2, reference->data_set->rootlist2);
    } else {
      EXPECT_NE(result.reason().find(out_dir().string()), std::string::npos) << result.reason();
    }
  });
}

TEST_F(HostileFiles, CrossReferenceJobsOnAMapFileThatGrows) {
  const fs::path map = dir / "maps" / "app.map";
  while_the_map_grows(map, full_map, [&] {
    auto result =
        ReadMapFile(nullptr, map.parent_path(), "app.map", IntermediateFiles::in(out_dir())).run();
    if (!result.ok()) {
      EXPECT_EQ(result.reason().find('\n'), std::string::npos) << result.reason();
    }
  });
  auto last =
      ReadMapFile(nullptr, map.parent_path(), "app.map", IntermediateFiles::in(out_dir())).run();
  ASSERT_TRUE(last.ok()) << last.reason();
  EXPECT_FALSE(last->data_set->rootlist1.empty());
}

}  // namespace
}  // namespace mapfile
