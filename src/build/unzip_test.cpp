/*
 * Runs the extraction job on the test's own thread and compares its console lines and notices with
 * the expected ones. One recorder collects both, so their order relative to each other is checked
 * too. The fixture writes its archives beside the build tree and does not create the tree.
 */
#include "build/unzip.h"

#include <gtest/gtest.h>

#include "build/job_recorder_test_support.h"
#include "build/zip_test_support.h"
#include "mapfile/test_files.h"

namespace build {
namespace {

namespace fs = std::filesystem;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;
using testing::JobRecorder;
using testing::ScopedConsoleSink;
using testing::ZipMember;
using Events = std::vector<std::string>;

class UnzipJob : public ::testing::Test {
 protected:
  // Runs the job on this thread and returns what it wrote and requested, in order.
  Events run(const fs::path& folder, const std::string& name) {
    auto recorder = std::make_shared<JobRecorder>();
    ScopedConsoleSink sink(recorder);
    Unzip(recorder.get(), name, folder / name, zipdir).run();
    return recorder->events();
  }

  fs::path make_zip(const std::vector<ZipMember>& members) {
    std::string error;
    // ASSERT_TRUE cannot stand in a function that returns a value, so a failed write is recorded
    // and the test goes on.
    EXPECT_TRUE(testing::write_zip(temp / "sdk.zip", members, &error)) << error;
    return temp / "sdk.zip";
  }

  TempDir temp;
  // Built from temp, which therefore has to be declared before it.
  fs::path zipdir = temp / "msys64/home/root";
};

TEST_F(UnzipJob, ListsEveryMemberAsStoredThenNotifies) {
  // The literal is split after \x81 because a hex escape takes in all the hex digits that follow,
  // here the b and e of "ber". Byte 0x81 is ü in code page 437.
  make_zip({{.name = "sdk/"},
            {.name = "sdk/Makefile", .data = "all:\n"},
            {.name = "../evil", .data = "e"},
            {.name = "\x81"
                     "ber.txt",
             .data = "u",
             .name_encoding = ZIP_FL_ENC_CP437},
            {.name = "文档/说明.txt", .data = "d"}});
  EXPECT_EQ(
      run(temp.path(), "sdk.zip"),
      (Events{"\n开始解压文件", "extracting sdk/", "extracting sdk/Makefile", "extracting ../evil",
              "extracting über.txt", "extracting 文档/说明.txt", "notice Info: Unzip Finished"}));
  EXPECT_EQ(read_file(zipdir / "sdk/Makefile"), "all:\n");
  EXPECT_EQ(read_file(zipdir / "evil"), "e");
  EXPECT_FALSE(fs::exists(temp / "evil"));
  EXPECT_EQ(read_file(zipdir / mapfile::testing::utf8_name("über.txt")), "u");
  EXPECT_EQ(read_file(zipdir / mapfile::testing::utf8_name("文档/说明.txt")), "d");
}

TEST_F(UnzipJob, AMissingArchiveOrNoArchiveEndsBeforeTheFirstMessage) {
  EXPECT_EQ(run(temp.path(), "missing.zip"), Events{});
  temp.write("notes.zip", "plain text");
  EXPECT_EQ(run(temp.path(), "notes.zip"), Events{});
  // Folders are made only when a member is extracted, so a job that ends at the opening leaves no
  // tree.
  EXPECT_FALSE(fs::exists(zipdir));
}

TEST_F(UnzipJob, AMemberThatCannotBeExtractedEndsTheJobAfterItsLine) {
  // The plain file makes it impossible to create the parent folder of blocked/two.txt.
  temp.write("msys64/home/root/blocked", "a file where the archive has a folder");
  make_zip({{.name = "one.txt", .data = "1"},
            {.name = "blocked/two.txt", .data = "2"},
            {.name = "three.txt", .data = "3"}});
  EXPECT_EQ(run(temp.path(), "sdk.zip"),
            (Events{"\n开始解压文件", "extracting one.txt", "extracting blocked/two.txt"}));
  EXPECT_EQ(read_file(zipdir / "one.txt"), "1");
  EXPECT_FALSE(fs::exists(zipdir / "three.txt"));
}

TEST_F(UnzipJob, AnEmptyArchiveOnlyNotifies) {
  // libzip writes no file for an archive without members: one made by hand, the end record only.
  std::ofstream(temp / "sdk.zip", std::ios::binary)
      << std::string("PK\x05\x06", 4) << std::string(18, '\0');
  // The end record is 22 bytes, 4 of signature and 18 zeros, and gives a member count of 0: the
  // job's loop body does not run.
  EXPECT_EQ(run(temp.path(), "sdk.zip"), (Events{"\n开始解压文件", "notice Info: Unzip Finished"}));
}

}  // namespace
}  // namespace build
