#include "build/msys_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "build/child_process.h"
#include "mapfile/test_files.h"

namespace build {
namespace {

namespace fs = std::filesystem;
using mapfile::testing::TempDir;

struct MsysCase {
  const char* folder;
  std::optional<std::string> msys;
};

class MsysPath : public ::testing::TestWithParam<MsysCase> {};

TEST_P(MsysPath, IsThePartAfterTheFirstHomeRoot) {
  EXPECT_EQ(msys_path(GetParam().folder), GetParam().msys) << GetParam().folder;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsysPath,
    ::testing::Values(
        MsysCase{"C:\\tool\\msys64\\home\\root\\sdk\\app", "/home/root/sdk/app"},
        MsysCase{"C:/tool/msys64/home/root/sdk", "/home/root/sdk"},
        MsysCase{"D:\\x\\msys64\\home\\root\\a\\home\\root\\b", "/home/root/a/home/root/b"},
        MsysCase{"C:\\tool\\msys64\\home\\root\\", "/home/root/"},
        // The build tree itself, and folders outside it.
        MsysCase{"C:\\tool\\msys64\\home\\root", std::nullopt},
        MsysCase{"C:\\tool\\msys64\\home\\Root\\sdk", std::nullopt},
        MsysCase{"C:\\Users\\me\\sdk", std::nullopt},
        MsysCase{"C:\\tool\\msys64\\home\\root\\我的 SDK\\$(x)", "/home/root/我的 SDK/$(x)"}));

#ifndef _WIN32  // these run a real bash; Windows: windows_build_test.cpp with a stand-in
// What bash makes of `command`: printf's arguments one per line.
std::vector<std::string> bash_words(const std::string& command) {
  std::vector<std::string> lines;
  auto child = ChildProcess::start({"bash", "-c", "printf '%s\\n' " + command});
  EXPECT_TRUE(child.ok());
  if (child.ok())
    child->read_lines([&](OutputStream stream, std::string_view line) {
      if (stream == OutputStream::out) lines.emplace_back(line);
    });
  return lines;
}

TEST(QuoteForBash, BashTakesTheQuotedTextAsOneLiteralWord) {
  for (const std::string text :
       {"/home/root/plain", "/home/root/my sdk", "/home/root/it's", "/home/root/'; rm -rf x; '",
        "/home/root/$(touch pwned)", "/home/root/`id`", "/home/root/$HOME", "/home/root/a\"b\"",
        "/home/root/a\\b", "/home/root/*", "/home/root/x;y&z|w", "/home/root/!!", "''", ""}) {
    EXPECT_EQ(bash_words(quote_for_bash(text)), std::vector<std::string>{text}) << text;
  }
}

// The Windows build's command text, run by a real bash here: make builds exactly the named
// folder, and nothing in the name is run.
TEST(BashMakeCommand, BuildsExactlyTheFolderWhateverItsName) {
  TempDir temp;
  const fs::path folder = temp / "sdk 'one' \"two\" $(touch pwned); touch pwned2 `touch pwned3`";
  // $(info) prints without a shell, so the Makefile itself runs nothing of the name either.
  temp.write(folder.filename().string() + "/Makefile", "$(info built in $(CURDIR))\nall: ;\n");

  const auto arguments = bash_make_arguments(folder.string());
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[0], "bash");
  EXPECT_EQ(arguments[1], "-c");
  EXPECT_EQ(arguments[2].rfind("make -j4 -C ", 0), 0u);

  std::vector<std::string> lines;
  auto child = ChildProcess::start(
      {"bash", "-c", "cd " + quote_for_bash(temp.path().string()) + " && " + arguments[2]});
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(
      child->read_lines([&](OutputStream, std::string_view line) { lines.emplace_back(line); }), 0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "built in " + folder.string()), lines.end());
  for (const char* file : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(fs::exists(temp / file)) << file;
    EXPECT_FALSE(fs::exists(folder / file)) << file;
  }
}
#endif

}  // namespace
}  // namespace build
