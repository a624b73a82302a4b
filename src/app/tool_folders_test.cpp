/*
 * Tests the tool-folder functions from two sides. The pure ones are given inputs for both
 * platforms whatever the host, while the others act on the running process and the real file
 * system. fields() flattens a ToolFolders into name and path pairs, which the layout table and the
 * installed-folders test both compare. The failure tests share one helper for what a refused map
 * folder must look like. The last test reads process-wide state, so install_tool_folders() must
 * have run before it.
 */
#include "app/tool_folders.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "mapfile/test_files.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A temporary folder for one test, removed with everything in it afterwards.
using mapfile::testing::TempDir;

// Binary mode keeps line ends as they are stored, on Windows too. A file that cannot be opened
// reads as an empty string, so a comparison with expected contents fails.
std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every field with its name, so that a table of expectations can be checked in one loop.
std::vector<std::pair<std::string, fs::path>> fields(const ToolFolders& f) {
  // The order is part of the contract: LayoutCase::expected is matched by position. A field added
  // here needs a string at the same place in every case.
  return {{"app_path", f.app_path},
          {"homedir", f.homedir},
          {"mapdir", f.mapdir},
          {"zipdir", f.zipdir},
          {"makedir", f.makedir},
          {"toolchain", f.toolchain},
          {"map_file_tmp", f.map_file_tmp},
          {"map_file_func", f.map_file_func},
          {"map_file_parse", f.map_file_parse}};
}

struct LayoutCase {
  const char* name;
  Platform platform;
  const char* tool_folder;
  // Expected values in the order of fields().
  std::vector<std::string> expected;
};

TEST(ComputeToolFolders, EveryFolderIsTheToolFolderJoinedWithItsFixedPart) {
  // A separator ending the tool folder stays in app_path and homedir but is not doubled below it:
  // "/opt/parsetool/" gives "/opt/parsetool/map". The drive root needs its backslash, because "D:"
  // alone means the current folder of that drive.
  const std::vector<LayoutCase> cases = {
      {"linux",
       Platform::posix,
       "/opt/parsetool",
       {"/opt/parsetool", "/opt/parsetool", "/opt/parsetool/map", "/opt/parsetool/msys64/home/root",
        "/opt/parsetool/msys64/usr/bin", "", "/opt/parsetool/map/map_file_tmp.txt",
        "/opt/parsetool/map/map_file_func.txt", "/opt/parsetool/map/map_file_parse.txt"}},
      {"linux, tool folder ending in a separator",
       Platform::posix,
       "/opt/parsetool/",
       {"/opt/parsetool/", "/opt/parsetool/", "/opt/parsetool/map",
        "/opt/parsetool/msys64/home/root", "/opt/parsetool/msys64/usr/bin", "",
        "/opt/parsetool/map/map_file_tmp.txt", "/opt/parsetool/map/map_file_func.txt",
        "/opt/parsetool/map/map_file_parse.txt"}},
      {"windows",
       Platform::windows,
       R"(C:\Tools\Parse Tool)",
       {R"(C:\Tools\Parse Tool)", R"(C:\Tools\Parse Tool)", R"(C:\Tools\Parse Tool\map)",
        R"(C:\Tools\Parse Tool\msys64\home\root)", R"(C:\Tools\Parse Tool\msys64\usr\bin)",
        R"(C:\Tools\Parse Tool\msys64\toolchain\toolchain.mk)",
        R"(C:\Tools\Parse Tool\map\map_file_tmp.txt)",
        R"(C:\Tools\Parse Tool\map\map_file_func.txt)",
        R"(C:\Tools\Parse Tool\map\map_file_parse.txt)"}},
      {"windows, drive root",
       Platform::windows,
       R"(D:\)",
       {R"(D:\)", R"(D:\)", R"(D:\map)", R"(D:\msys64\home\root)", R"(D:\msys64\usr\bin)",
        R"(D:\msys64\toolchain\toolchain.mk)", R"(D:\map\map_file_tmp.txt)",
        R"(D:\map\map_file_func.txt)", R"(D:\map\map_file_parse.txt)"}},
  };

  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto actual = fields(compute_tool_folders(c.tool_folder, c.platform));
    // Guards the indexing below: a case with too few strings would be read past its end.
    ASSERT_EQ(actual.size(), c.expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      // Compared as strings because path equality goes element by element and would accept a
      // doubled separator, or a forward slash on Windows.
      EXPECT_EQ(actual[i].second.string(), c.expected[i]) << actual[i].first;
    }
  }
}

TEST(ToolsPathVariable, WindowsGetsTheMsysToolsAloneAndOtherPlatformsKeepTheirPath) {
  const fs::path makedir = R"(C:\Tools\msys64\usr\bin)";
  const auto windows = tools_path_variable(Platform::windows, makedir);
  ASSERT_TRUE(windows.has_value());
  // The value has the platform's native string type, wide on Windows, so it is compared with
  // native() rather than string().
  EXPECT_EQ(*windows, makedir.native());

  EXPECT_FALSE(tools_path_variable(Platform::posix, "/opt/parsetool/msys64/usr/bin").has_value());
}

TEST(ExecutableFolder, IsTheFolderOfTheRunningProgramFromAnyWorkingDirectory) {
  const fs::path expected = fs::path(PARSETOOL_GUI_EXE).parent_path();  // gui_tests lies beside it
  const fs::path before = fs::current_path();

  TempDir elsewhere;
  fs::current_path(elsewhere.path());
  const auto found = executable_folder();
  // The working directory belongs to the whole process. It is restored before the first assertion,
  // since a failing ASSERT leaves the test at once, and before `elsewhere` is removed.
  fs::current_path(before);

  ASSERT_TRUE(found.ok()) << found.reason();
  EXPECT_TRUE(found->is_absolute()) << *found;
  // equivalent() asks whether both names lead to the same folder, so a symbolic link or another
  // spelling does not matter. It would also accept a relative path, hence the separate check
  // above.
  EXPECT_TRUE(fs::equivalent(*found, expected)) << *found << " vs " << expected;
}

TEST(EnsureMapFolder, FirstStartCreatesItWithItsParentsAndSecondStartKeepsItsContents) {
  TempDir root;
  const fs::path mapdir = root.path() / "not" / "yet" / "there" / "map";

  const auto first = ensure_map_folder(mapdir);
  ASSERT_TRUE(first.ok()) << first.reason();
  ASSERT_TRUE(fs::is_directory(mapdir));

  const fs::path report = mapdir / "app.csv";
  // The temporary stream is destroyed at the end of the statement, so the contents are on file
  // before the second call.
  std::ofstream(report, std::ios::binary) << "module,ram\n";
  const auto second = ensure_map_folder(mapdir);
  ASSERT_TRUE(second.ok()) << second.reason();
  EXPECT_EQ(read_all(report), "module,ram\n");
}

struct MapFailureCase {
  const char* name;
  // Prepares the tool folder below `root` and returns the map folder to ensure.
  std::function<fs::path(const fs::path& root)> prepare;
};

// A failing ASSERT here returns from this helper only, so the caller's remaining cases and
// clean-up still run.
void expect_map_folder_failure(const fs::path& mapdir) {
  const auto status = ensure_map_folder(mapdir);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.reason().find(mapdir.string()), std::string::npos) << status.reason();
  EXPECT_EQ(status.reason().find('\n'), std::string::npos) << status.reason();
  EXPECT_FALSE(fs::is_directory(mapdir));
}

TEST(EnsureMapFolder, FailsWithOneLineNamingThePathWhenMapCannotBeAFolder) {
  const std::vector<MapFailureCase> cases = {
      {"a file named map stands in its place",
       [](const fs::path& root) {
         std::ofstream(root / "map") << "not a folder";
         return root / "map";
       }},
#ifndef _WIN32
      // Not writable even for root, who ignores permission bits.
      {"the tool folder allows no new folders",
       [](const fs::path&) { return fs::path("/proc/self/map"); }},
#endif
  };
  for (const MapFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, so that the file `map` left by one cannot affect another.
    TempDir root;
    expect_map_folder_failure(c.prepare(root.path()));
  }
}

#ifndef _WIN32
// Windows has no read-only folders: the read-only attribute of a folder keeps no file out.
TEST(EnsureMapFolder, FailsInAReadOnlyToolFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir root;
  const fs::path tool = root.path() / "tool";
  fs::create_directory(tool);
  // Without write permission no entry can be added. The execute bit stays so that `map` can still
  // be looked up inside.
  fs::permissions(tool, fs::perms::owner_read | fs::perms::owner_exec);
  expect_map_folder_failure(tool / "map");
  fs::permissions(tool, fs::perms::owner_all);  // so that the folder can be removed
}
#endif

TEST(InstalledToolFolders, AreTheOnesOfTheTestRunWithMapCreated) {
  // The test main installs them below a temporary folder; later tests rely on that.
  const ToolFolders& installed = tool_folders();
  // Recomputed from the installed app_path, so the test need not know which temporary folder was
  // chosen.
  const ToolFolders expected = compute_tool_folders(installed.app_path, host_platform());
  EXPECT_EQ(fields(installed), fields(expected));
  EXPECT_TRUE(fs::is_directory(installed.mapdir));
  EXPECT_EQ(&tool_folders(), &installed);  // one set of values, not a copy per call
}

}  // namespace
}  // namespace app
