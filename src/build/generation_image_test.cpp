// The build job with the system's make and a real bash. Windows has neither: its road is tested in
// windows_build_test.cpp with a stand-in bash.
#ifndef _WIN32

#include "build/generation_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "build/job_recorder_test_support.h"
#include "mapfile/test_files.h"

namespace build {
namespace {

namespace fs = std::filesystem;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;
using testing::JobRecorder;
using testing::ScopedConsoleSink;
using Events = std::vector<std::string>;

// Each test writes a small tree under `temp`, runs one job through build() and compares the
// recorded messages and notices. The environment is shared by the whole process, so the
// constructor's changes are undone in the destructor.
class GenerationImageJob : public ::testing::Test {
 protected:
  GenerationImageJob() {
    // An outer make (make test) must not reach the builds under test, and make's "Entering
    // directory" lines, which -C turns on, would only repeat the folder.
    for (const char* name : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"}) {
      // Copied before the variable is removed, since getenv's pointer need not stay valid
      // afterwards. A variable that was not set is not saved, and so stays unset at the end.
      if (const char* value = ::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
    ::setenv("MAKEFLAGS", "--no-print-directory", 1);
  }
  ~GenerationImageJob() override {
    ::unsetenv("MAKEFLAGS");
    // Removing the fixture's MAKEFLAGS first matters when none was saved: this loop would then
    // leave it in place for later tests.
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

  enum class Platform { posix, windows };

  // Runs the job on the calling thread, so its events are complete on return. The platform's
  // method is called directly instead of run(), which lets the Windows steps run here.
  Events build(const fs::path& dir, Platform platform = Platform::posix) {
    auto recorder = std::make_shared<JobRecorder>();
    ScopedConsoleSink sink(recorder);
    GenerationImage job(recorder.get(), dir, zipdir, toolchain);
    if (platform == Platform::posix)
      job.run_linux();
    else
      job.run_windows();
    return recorder->events();
  }

  // Declared before the two paths because their initializers use it. The tree ends in home/root so
  // that msys_path() finds its marker: temp/msys64/home/root/sdk becomes /home/root/sdk.
  TempDir temp;
  fs::path zipdir = temp / "msys64/home/root";
  fs::path toolchain = temp / "msys64/toolchain/toolchain.mk";

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(GenerationImageJob, StreamsTheBuildOutputTrimmedAndInOrderThenNotifies) {
  const fs::path sdk = zipdir / "sdk";
  // The indented line loses its spaces, tab and carriage return, and the bare line end after it
  // becomes an empty message. Octal 351 is the byte 0xE9, which is not valid UTF-8 before a space,
  // so it is expected as U+FFFD. The last line must arrive without a line end.
  temp.write("msys64/home/root/sdk/Makefile",
             "all:\n"
             "\t@echo 'first line'\n"
             "\t@printf '   indented\\t\\r\\n\\n'\n"
             "\t@printf 'caf\\351 au lait\\n'\n"
             "\t@echo 'warning: on standard error' >&2\n"
             "\t@printf 'last line without line end'\n");
  EXPECT_EQ(build(sdk), (Events{"\n开始编译文件", "编译目录：" + sdk.string(), "first line",
                                "indented", "", "caf\uFFFD au lait", "warning: on standard error",
                                "last line without line end", "notice Info: Compile Finished"}));
}

TEST_F(GenerationImageJob, AFailedBuildStillEndsWithTheNotice) {
  // `false` makes the recipe fail, so make exits with an error; the notice marks the end of the
  // build, not its success.
  temp.write("msys64/home/root/sdk/Makefile", "all:\n\t@echo compiling\n\t@false\n");
  const Events events = build(zipdir / "sdk");
  EXPECT_NE(std::find(events.begin(), events.end(), "compiling"), events.end());
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& line) {
    return line.find("Error 1") != std::string::npos;
  })) << "make's error line comes from its standard error";
  EXPECT_EQ(events.back(), "notice Info: Compile Finished");
}

TEST_F(GenerationImageJob, AFolderWithoutMakefileFailsAsABuildWithTheNotice) {
  fs::create_directories(zipdir / "empty");
  const Events events = build(zipdir / "empty");
  // The two opening messages and the notice make three, so a fourth event has to come from make.
  EXPECT_GT(events.size(), 3u) << "make says why it stopped";
  EXPECT_EQ(events.back(), "notice Info: Compile Finished");
}

TEST_F(GenerationImageJob, AFolderNameWithShellCharactersBuildsExactlyThatFolder) {
  const std::string name = "my sdk 'q' \"d\" $(touch pwned); touch pwned2 `touch pwned3` & x|y";
  // $(info) is expanded by make itself, so no shell sees the name. The silent `:` recipe keeps
  // make from reporting that it had nothing to do, which would add a line to the compared list.
  temp.write("msys64/home/root/" + name + "/Makefile", "$(info built in $(CURDIR))\nall: ; @:\n");
  const fs::path dir = zipdir / name;
  const Events events = build(dir);
  EXPECT_EQ(events, (Events{"\n开始编译文件", "编译目录：" + dir.string(),
                            "built in " + dir.string(), "notice Info: Compile Finished"}));
  // A `touch` run from the name would leave its file in the working directory of the process that
  // ran it, so the test's own folder is checked as well as the tree and the build folder.
  for (const fs::path& folder : {fs::current_path(), zipdir, dir})
    for (const char* file : {"pwned", "pwned2", "pwned3"})
      EXPECT_FALSE(fs::exists(folder / file)) << folder / file;
}

TEST_F(GenerationImageJob, ABuildThatReadsItsInputEndsInsteadOfWaiting) {
  // Without arguments `cat` copies standard input until it ends, so "after cat" appears only if
  // the child's input reaches its end.
  temp.write("msys64/home/root/sdk/Makefile", "all:\n\t@cat\n\t@echo after cat\n");
  const Events events = build(zipdir / "sdk");
  EXPECT_EQ(events, (Events{"\n开始编译文件", "编译目录：" + (zipdir / "sdk").string(), "after cat",
                            "notice Info: Compile Finished"}));
}

TEST_F(GenerationImageJob, WithoutMakeOnPathTheJobEndsAfterItsMessages) {
  temp.write("msys64/home/root/sdk/Makefile", "all:\n\t@echo built\n");
  // Held as a copy, because the pointer from getenv may not survive the setenv below. With only an
  // empty folder on PATH, make cannot be started and build_with() returns before the notice.
  const std::string path = ::getenv("PATH");
  fs::create_directories(temp / "empty-bin");
  ::setenv("PATH", (temp / "empty-bin").c_str(), 1);
  const Events events = build(zipdir / "sdk");
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(events, (Events{"\n开始编译文件", "编译目录：" + (zipdir / "sdk").string()}));
}

// The Windows build's steps, run here with the system's bash and make.
TEST_F(GenerationImageJob, WindowsBuildRewritesEveryToolchainFileAndBuildsTheMsysPath) {
  temp.write("msys64/toolchain/toolchain.mk", "CC = tool\n");
  // Two files at different depths, one outside the folder being built, show that the step covers
  // the whole tree.
  temp.write("msys64/home/root/sdk/toolchain.mk", "CC = sdk\n");
  temp.write("msys64/home/root/other/deep/toolchain.mk", "CC = other\n");
  const Events events = build(zipdir / "sdk" / "app", Platform::windows);
  // Stops the test here on a short list, before the indexing below would read past its end.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], "\n开始编译文件");
  EXPECT_EQ(events[1], "编译目录：/home/root/sdk/app");
  EXPECT_EQ(events.back(), "notice Info: Compile Finished")
      << "make fails here (there is no /home/root/sdk/app), which is no failure of the job";
  EXPECT_EQ(read_file(zipdir / "sdk/toolchain.mk"), "CC = tool\n");
  EXPECT_EQ(read_file(zipdir / "other/deep/toolchain.mk"), "CC = tool\n");
}

TEST_F(GenerationImageJob, WindowsBuildOfTheTreeItselfOrOutsideItEndsAfterTheToolchainStep) {
  temp.write("msys64/toolchain/toolchain.mk", "CC = tool\n");
  temp.write("msys64/home/root/sdk/toolchain.mk", "CC = sdk\n");
  // This path ends in "/home/root" with no separator after it, so msys_path() finds no match and
  // the folder message is never written.
  EXPECT_EQ(build(zipdir, Platform::windows), Events{"\n开始编译文件"});
  EXPECT_EQ(read_file(zipdir / "sdk/toolchain.mk"), "CC = tool\n");
  // The folder is never created: its path text alone decides that the job ends.
  EXPECT_EQ(build(temp / "elsewhere", Platform::windows), Events{"\n开始编译文件"});
}

// No source toolchain.mk is written, so the step fails and the job ends before the folder message.
// The tree's own file must keep its contents.
TEST_F(GenerationImageJob, WindowsBuildWithoutToolchainEndsInTheToolchainStep) {
  temp.write("msys64/home/root/sdk/toolchain.mk", "CC = sdk\n");
  EXPECT_EQ(build(zipdir / "sdk", Platform::windows), Events{"\n开始编译文件"});
  EXPECT_EQ(read_file(zipdir / "sdk/toolchain.mk"), "CC = sdk\n");
}

}  // namespace
}  // namespace build

#endif  // _WIN32
