/*
 * Runs the toolchain step on real files in a temporary folder and checks both what it replaces and
 * what it leaves alone. The fixture puts the tool's toolchain.mk beside an empty build tree; each
 * test adds the files it needs, calls the step and reads the files back. Permission bits and links
 * are checked outside Windows, a file held open on Windows.
 */
#include "build/toolchain_step.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "mapfile/test_files.h"

namespace build {
namespace {

namespace fs = std::filesystem;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;

class ToolchainStep : public ::testing::Test {
 protected:
  ToolchainStep() {
    toolchain = temp.write("msys64/toolchain/toolchain.mk", "CC = tool-gcc\n");
    // Differs from the 0600 that the first test gives its targets, so a step that copied the
    // content alone would not pass there.
    fs::permissions(toolchain, fs::perms(0755));
    zipdir = temp / "msys64/home/root";
    fs::create_directories(zipdir);
  }
  TempDir temp;
  fs::path toolchain;
  fs::path zipdir;
};

TEST_F(ToolchainStep, OverwritesEveryToolchainFileOfTheWholeTreeWithContentAndPermissions) {
  // The targets lie in the root itself, one folder down, five folders down and in a folder with a
  // space in its name.
  const std::vector<fs::path> sdk_files = {
      temp.write("msys64/home/root/toolchain.mk", "CC = old\n"),
      temp.write("msys64/home/root/sdk_a/toolchain.mk", "CC = a\n"),
      temp.write("msys64/home/root/sdk_a/app/build/deep/er/toolchain.mk", "CC = deep\n"),
      temp.write("msys64/home/root/sdk b/toolchain.mk", "CC = b\n")};
  for (const auto& file : sdk_files) fs::permissions(file, fs::perms(0600));
  const fs::path other = temp.write("msys64/home/root/sdk_a/Makefile", "all:\n");
  // The name begins with toolchain.mk, so a step that compared only the start of a name would
  // overwrite it.
  const fs::path similar = temp.write("msys64/home/root/sdk_a/toolchain.mk.bak", "keep\n");

  ASSERT_TRUE(overwrite_toolchain_files(zipdir, toolchain).ok());

  for (const auto& file : sdk_files) {
    EXPECT_EQ(read_file(file), "CC = tool-gcc\n") << file;
#ifndef _WIN32  // Windows keeps no permission bits, only a read-only attribute
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0755)) << file;
#endif
  }
  EXPECT_EQ(read_file(other), "all:\n");
  EXPECT_EQ(read_file(similar), "keep\n");
}

#ifndef _WIN32  // links need a privilege on Windows
TEST_F(ToolchainStep, DoesNotFollowLinksToFoldersOutsideTheTree) {
  const fs::path outside = temp.write("elsewhere/toolchain.mk", "CC = elsewhere\n");
  fs::create_directory_symlink(outside.parent_path(), zipdir / "link");
  ASSERT_TRUE(overwrite_toolchain_files(zipdir, toolchain).ok());
  EXPECT_EQ(read_file(outside), "CC = elsewhere\n");
}
#endif

TEST_F(ToolchainStep, AMissingTreeOrATreeWithoutToolchainFilesNeedsNoToolchain) {
  // Neither path exists, and the call still succeeds: the toolchain matters only once there is a
  // file to overwrite.
  EXPECT_TRUE(overwrite_toolchain_files(temp / "no-such-tree", temp / "no-toolchain").ok());
  temp.write("msys64/home/root/sdk/Makefile", "all:\n");
  fs::create_directories(zipdir / "sdk/toolchain.mk");  // a folder, not a file
  EXPECT_TRUE(overwrite_toolchain_files(zipdir, temp / "no-toolchain").ok());
}

TEST_F(ToolchainStep, FailsWhenTheToolchainIsMissingOrATargetCannotBeWritten) {
  temp.write("msys64/home/root/sdk/toolchain.mk", "CC = sdk\n");
  EXPECT_FALSE(overwrite_toolchain_files(zipdir, temp / "no-toolchain").ok());
  // The old content is still there, so the target was not emptied before the missing source was
  // noticed.
  EXPECT_EQ(read_file(zipdir / "sdk/toolchain.mk"), "CC = sdk\n");

#ifdef _WIN32
  // A file that another program holds open without sharing (an editor, a running build): Windows
  // refuses to replace it.
  HANDLE held = CreateFileW((zipdir / "sdk/toolchain.mk").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(overwrite_toolchain_files(zipdir, toolchain).ok());
  // The handle shares nothing, so it has to be closed before read_file can open the same file.
  CloseHandle(held);
  EXPECT_EQ(read_file(zipdir / "sdk/toolchain.mk"), "CC = sdk\n");
#else
  // A file that not even root may write, reached through a link named toolchain.mk.
  fs::remove(zipdir / "sdk/toolchain.mk");
  // A step that put a new file in place of the link would succeed, and the check below would fail.
  fs::create_symlink("/proc/version", zipdir / "sdk/toolchain.mk");
  EXPECT_FALSE(overwrite_toolchain_files(zipdir, toolchain).ok());
#endif
}

}  // namespace
}  // namespace build
