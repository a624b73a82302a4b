#include "mapfile/output/output_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "mapfile/test_files.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFile, CreatesAndReplacesWholeFilesWithThePlatformsLineEnds) {
  testing::TempDir dir;
  const fs::path file = dir / "app.csv";
  ASSERT_TRUE(write_output_file(file, "a,b\n1,2\n").ok());
  EXPECT_EQ(testing::read_file(file), with_line_ends("a,b\n1,2\n"));
  ASSERT_TRUE(write_output_file(file, "x\n").ok());
  EXPECT_EQ(testing::read_file(file), with_line_ends("x\n"));
  // No temporary file stays behind.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.csv"});

  EXPECT_EQ(with_line_ends("a\nb\n\n", "\r\n"), "a\r\nb\r\n\r\n");
  EXPECT_EQ(with_line_ends("a\nb", "\n"), "a\nb");
#ifdef _WIN32
  EXPECT_EQ(platform_line_end, "\r\n");
#else
  EXPECT_EQ(platform_line_end, "\n");
#endif
}

#ifdef _WIN32
TEST(OutputFile, AFileThatAnotherProgramHoldsOpenIsKeptAsItWas) {
  // Spreadsheet programs keep an opened CSV locked: the report cannot replace it, and says so.
  testing::TempDir dir;
  const fs::path file = dir / "app.csv";
  ASSERT_TRUE(write_output_file(file, "old\n").ok());
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto status = write_output_file(file, "new\n");
  CloseHandle(held);

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.reason().rfind("cannot write " + file.string() + ": ", 0), 0u) << status.reason();
  EXPECT_EQ(testing::read_file(file), "old\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.csv"});
}

TEST(OutputFile, AFileHeldOpenForAMomentIsReplacedOnceItIsLetGo) {
  // A virus scanner or a preview reads a new report and lets it go again.
  testing::TempDir dir;
  const fs::path file = dir / "app.csv";
  ASSERT_TRUE(write_output_file(file, "old\n").ok());
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread scanner([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CloseHandle(held);
  });
  auto status = write_output_file(file, "new\n");
  scanner.join();

  ASSERT_TRUE(status.ok()) << status.reason();
  EXPECT_EQ(testing::read_file(file), "new\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.csv"});
}
#else
TEST(OutputFile, AWriteThatFailsHalfwayLeavesTheOldFileAsItWas) {
  testing::TempDir dir;
  const fs::path file = dir / "app.txt";
  ASSERT_TRUE(write_output_file(file, "old\n").ok());

  // A file size limit makes the write fail part of the way through, whoever runs the test.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto status = write_output_file(file, std::string(100000, 'n') + "\n");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.reason().find(file.string()), std::string::npos) << status.reason();
  EXPECT_EQ(testing::read_file(file), with_line_ends("old\n"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.txt"});
}
#endif  // _WIN32

TEST(OutputFile, FailsWhereNoFileCanBePut) {
  testing::TempDir dir;
  // A folder stands where the file should go: it is not replaced, and no temporary file remains.
  fs::create_directories(dir / "app.html");
  EXPECT_FALSE(write_output_file(dir / "app.html", "x\n").ok());
  EXPECT_TRUE(fs::is_directory(dir / "app.html"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.html"});
  // A missing folder, and a file where the folder should be.
  EXPECT_FALSE(write_output_file(dir / "missing" / "app.txt", "x\n").ok());
  dir.write("plain", "x");
  EXPECT_FALSE(write_output_file(dir / "plain" / "app.txt", "x\n").ok());
}

#ifndef _WIN32
// Windows has no read-only folders: the read-only attribute of a folder keeps no file out.
TEST(OutputFile, AReadOnlyFolderKeepsItsFiles) {
  testing::TempDir dir;
  const fs::path folder = dir / "map";
  fs::create_directories(folder);
  const fs::path file = folder / "app.csv";
  ASSERT_TRUE(write_output_file(file, "old\n").ok());

  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(folder.c_str(), W_OK) == 0) {
    fs::permissions(folder, fs::perms::owner_all);
    GTEST_SKIP() << "the test runs with rights that write into read-only folders";
  }
  auto status = write_output_file(file, "new\n");
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(testing::read_file(file), with_line_ends("old\n"));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"app.csv"});
}
#endif

TEST(OutputFile, AReadOnlyFileIsNotReplaced) {
  testing::TempDir dir;
  const fs::path file = dir / "app.csv";
  ASSERT_TRUE(write_output_file(file, "kept\n").ok());
  // Read-only by its mode, whatever rights the test runs with: a rename over it would succeed.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto status = write_output_file(file, "new\n");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.reason(), "cannot write " + file.string() + ": the file is read-only");
  EXPECT_EQ(testing::read_file(file), with_line_ends("kept\n"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.csv"});

  // Any write bit makes it writable again.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(write_output_file(file, "new\n").ok());
  EXPECT_EQ(testing::read_file(file), with_line_ends("new\n"));
}

}  // namespace
}  // namespace mapfile
