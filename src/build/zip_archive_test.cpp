/*
 * Writes small archives, some of them patched byte by byte afterwards, and checks how their names
 * are decoded, where their members land and what a failure leaves behind. Most tests go from
 * make_zip to extract_all and then look at the tree with read_file or tree. The index that
 * extract_all returns shows which member stopped the run, and so that the ones before it were
 * extracted. The archives lie in the same temporary folder as the build tree but outside it.
 */
#include "build/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "build/zip_test_support.h"
#include "mapfile/test_files.h"

namespace build {
namespace {

namespace fs = std::filesystem;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;
using mapfile::testing::utf8_name;
using testing::write_zip;
using testing::ZipMember;

// Every file and folder below `root`, relative, folders with a trailing "/".
std::set<std::string> tree(const fs::path& root) {
  // Directory iteration has no fixed order; the set makes the comparison independent of it.
  std::set<std::string> entries;
  // This constructor throws when `root` does not exist, so something must have been put there
  // before the call.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Forward slashes and UTF-8 on every platform, like the names stored in an archive.
    const std::u8string relative = fs::relative(entry.path(), root).generic_u8string();
    // u8string holds char8_t in C++20 and does not convert to std::string, hence the copy through
    // iterators.
    std::string name(relative.begin(), relative.end());
    if (entry.is_directory()) name += '/';
    entries.insert(name);
  }
  return entries;
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  // Extracts every member of the archive at `zip` into zipdir; the index of the first member that
  // fails, or nullopt.
  std::optional<std::uint64_t> extract_all(const fs::path& zip) {
    auto archive = ZipArchive::open(zip);
    EXPECT_TRUE(archive.ok()) << (archive.ok() ? "" : archive.reason());
    // An archive that does not open counts as a failure at member 0, so callers that expect
    // nullopt or 1 fail as well.
    if (!archive.ok()) return 0;
    for (std::uint64_t i = 0; i < archive->size(); ++i)
      if (!archive->extract(i, zipdir)) return i;
    return std::nullopt;
  }

  // A test that needs a second archive passes another `name`, which keeps the two files apart.
  fs::path make_zip(const std::vector<ZipMember>& members, const char* name = "sdk.zip") {
    const fs::path path = temp / name;
    std::string error;
    EXPECT_TRUE(write_zip(path, members, &error)) << error;
    return path;
  }

  TempDir temp;
  // Its initializer reads temp, so temp has to stay declared first.
  fs::path zipdir = temp / "msys64/home/root";
};

TEST_F(ZipArchiveTest, DecodesNamesAsUtf8OnlyWhenFlaggedOtherwiseAsCodePage437) {
  const fs::path zip = make_zip({
      {.name = "固件/说明.txt", .data = "utf-8", .name_encoding = ZIP_FL_ENC_UTF_8},
      {.name = "\x81"
               "ber.txt",
       .data = "cp437",
       .name_encoding = ZIP_FL_ENC_CP437},
      {.name = "cafXX.txt", .data = "unflagged", .name_encoding = ZIP_FL_ENC_CP437},
      {.name = "plain/ascii.txt", .data = "ascii", .name_encoding = ZIP_FL_ENC_CP437},
  });
  // Valid UTF-8 bytes ("café") in a member without the flag are still code page 437. libzip's
  // writer refuses to store them so: the ASCII name is changed in both headers afterwards.
  std::string bytes = read_file(zip);
  // The name stands in the local header and again in the central directory. Each pass changes one
  // of them, and a changed name no longer matches, so the loop ends. Two bytes replace two, which
  // keeps the stored name lengths and offsets right.
  for (std::size_t at = bytes.find("cafXX"); at != std::string::npos; at = bytes.find("cafXX"))
    bytes.replace(at + 3, 2, "\xC3\xA9");
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;

  auto archive = ZipArchive::open(zip);
  ASSERT_TRUE(archive.ok());
  ASSERT_EQ(archive->size(), 4u);
  EXPECT_EQ(*archive->name(0), "固件/说明.txt");
  EXPECT_EQ(*archive->name(1), "über.txt");
  // The bytes C3 and A9 are read one at a time in code page 437: C3 is ├ and A9 is ⌐.
  EXPECT_EQ(*archive->name(2), "caf├⌐.txt");
  EXPECT_EQ(*archive->name(3), "plain/ascii.txt");

  EXPECT_EQ(extract_all(zip), std::nullopt);
  EXPECT_EQ(read_file(zipdir / utf8_name("固件/说明.txt")), "utf-8");
  EXPECT_EQ(read_file(zipdir / utf8_name("über.txt")), "cp437");
  EXPECT_EQ(read_file(zipdir / utf8_name("caf├⌐.txt")), "unflagged");
}

TEST_F(ZipArchiveTest, EveryMemberLandsInsideTheFolder) {
  const fs::path zip = make_zip({{.name = "../evil", .data = "1"},
                                 {.name = "../../x/y", .data = "2"},
                                 {.name = "/abs", .data = "3"},
                                 {.name = "a/./b", .data = "4"},
                                 {.name = "sdk/../../up", .data = "5"},
                                 {.name = "C:/win.txt", .data = "6"},
                                 {.name = "\\\\server\\share\\s.txt", .data = "7"},
                                 {.name = "..\\..\\back.txt", .data = "8"}});
  EXPECT_EQ(extract_all(zip), std::nullopt);
  // The listing starts at temp rather than zipdir, so a file that landed outside the build tree
  // would show up. Parts named ".." are dropped, not resolved: sdk/../../up becomes sdk/up, and
  // sdk stays. The drive of C:/win.txt goes, as do both the server and the share of the network
  // path, and backslashes separate like slashes.
  EXPECT_EQ(tree(temp.path()),
            (std::set<std::string>{
                "sdk.zip", "msys64/", "msys64/home/", "msys64/home/root/", "msys64/home/root/evil",
                "msys64/home/root/x/", "msys64/home/root/x/y", "msys64/home/root/abs",
                "msys64/home/root/a/", "msys64/home/root/a/b", "msys64/home/root/sdk/",
                "msys64/home/root/sdk/up", "msys64/home/root/win.txt", "msys64/home/root/s.txt",
                "msys64/home/root/back.txt"}));
  EXPECT_EQ(read_file(zipdir / "a/b"), "4");
}

TEST_F(ZipArchiveTest, FolderEntriesBecomeFolders) {
  // No entry names sdk/src/, so that folder has to come from the path of main.c. "./" leaves an
  // empty relative path, which means the target folder itself: it succeeds and adds nothing.
  const fs::path zip = make_zip({{.name = "sdk/"},
                                 {.name = "sdk/empty/"},
                                 {.name = "sdk/src/main.c", .data = "int main;"},
                                 {.name = "./"}});
  EXPECT_EQ(extract_all(zip), std::nullopt);
  EXPECT_EQ(tree(zipdir),
            (std::set<std::string>{"sdk/", "sdk/empty/", "sdk/src/", "sdk/src/main.c"}));
}

TEST_F(ZipArchiveTest, ExtractingAgainOverwritesFilesAndKeepsTheOthers) {
  // The old a.c is longer than the new one, so a file overwritten in place without being cut would
  // keep a tail of old text.
  ASSERT_EQ(extract_all(make_zip({{.name = "sdk/a.c", .data = "old a, longer than the new"},
                                  {.name = "sdk/b.c", .data = "old b"}})),
            std::nullopt);
  temp.write("msys64/home/root/sdk/build/out.o", "built");
  // This archive lacks b.c and out.o, which must survive. Its member is deflated, so reading
  // compressed data is covered here too.
  ASSERT_EQ(extract_all(make_zip({{.name = "sdk/a.c", .data = "new a", .method = ZIP_CM_DEFLATE}},
                                 "sdk2.zip")),
            std::nullopt);
  EXPECT_EQ(read_file(zipdir / "sdk/a.c"), "new a");
  EXPECT_EQ(read_file(zipdir / "sdk/b.c"), "old b");
  EXPECT_EQ(read_file(zipdir / "sdk/build/out.o"), "built");
}

// Stored (uncompressed) so that the member's data can be found in the file and damaged.
TEST_F(ZipArchiveTest, ADamagedMemberFailsAndLeavesTheFileItWouldReplaceAsItWas) {
  ASSERT_EQ(extract_all(make_zip({{.name = "sdk/bad.c", .data = "the good old content"}})),
            std::nullopt);
  // A long run of one letter is easy to find in the file and does not occur in the headers or the
  // other member.
  const std::string data(5000, 'D');
  const fs::path zip =
      make_zip({{.name = "sdk/first.c", .data = "first"}, {.name = "sdk/bad.c", .data = data}},
               "damaged.zip");
  std::string bytes = read_file(zip);
  const std::size_t at = bytes.find(data);
  ASSERT_NE(at, std::string::npos);
  // One byte in the middle changes and the length stays the same, so only the checksum can give
  // the damage away. By then the temporary file has been created, which is why the tree is checked
  // for leftovers.
  bytes[at + 2500] = 'X';
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;

  EXPECT_EQ(extract_all(zip), 1u);
  EXPECT_EQ(read_file(zipdir / "sdk/first.c"), "first");
  // The temporary file is renamed over its target only after a complete copy, so the failed member
  // never touched the old file.
  EXPECT_EQ(read_file(zipdir / "sdk/bad.c"), "the good old content");
  EXPECT_EQ(tree(zipdir), (std::set<std::string>{"sdk/", "sdk/first.c", "sdk/bad.c"}))
      << "no temporary file is left behind";
}

TEST_F(ZipArchiveTest, AnEncryptedMemberFails) {
  const fs::path zip = make_zip({{.name = "open.txt", .data = "open"},
                                 {.name = "secret.txt", .data = "secret", .password = "pw"}});
  // The archive is opened without a password, so libzip refuses to open member 1, before a
  // temporary file is made for it.
  EXPECT_EQ(extract_all(zip), 1u);
  EXPECT_TRUE(fs::exists(zipdir / "open.txt"));
  EXPECT_FALSE(fs::exists(zipdir / "secret.txt"));
}

// Implode (method 6) is a method libzip cannot read: written as stored, then relabelled in both
// the local and the central header.
TEST_F(ZipArchiveTest, AMemberWithAnUnsupportedMethodFails) {
  const fs::path zip =
      make_zip({{.name = "ok.txt", .data = "ok"}, {.name = "imploded.txt", .data = "??"}});
  std::string bytes = read_file(zip);
  const auto relabel = [&](std::string_view signature, std::size_t method_offset) {
    const std::size_t first = bytes.find(signature);
    // Each kind of header occurs once per member, in member order: the first match belongs to
    // ok.txt, the second to imploded.txt.
    const std::size_t second = bytes.find(signature, first + 1);
    ASSERT_NE(second, std::string::npos);
    // The method is a two-byte little-endian field that holds 0 for stored data, so setting its
    // low byte is enough to make it 6.
    bytes[second + method_offset] = 6;
  };
  // The central header has one more two-byte version field ahead of the method, hence offset 10
  // there and 8 in the local header.
  relabel("PK\x03\x04", 8);
  relabel("PK\x01\x02", 10);
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(extract_all(zip), 1u);
  EXPECT_FALSE(fs::exists(zipdir / "imploded.txt"));
}

TEST_F(ZipArchiveTest, APathThatCannotBeWrittenFails) {
  temp.write("msys64/home/root/sdk", "a file where the archive has a folder");
  fs::create_directories(zipdir / "folder");
  // Four ways to fail: a parent that is a file, a folder entry below a file, a file to be renamed
  // over a folder, and a name of which nothing is left.
  auto archive = ZipArchive::open(make_zip({{.name = "sdk/main.c", .data = "x"},
                                            {.name = "sdk/inc/"},
                                            {.name = "folder", .data = "a file over a folder"},
                                            {.name = "..", .data = "no name left"}}));
  ASSERT_TRUE(archive.ok());
  // Calls extract directly because extract_all would stop at the first failure, and each of these
  // members has to fail by itself.
  for (std::uint64_t i = 0; i < archive->size(); ++i)
    EXPECT_FALSE(archive->extract(i, zipdir).ok()) << *archive->name(i);
  EXPECT_TRUE(fs::is_directory(zipdir / "folder"));
  // The member "folder" is copied in full before its rename fails, so this also shows that its
  // temporary file was removed.
  EXPECT_EQ(tree(zipdir), (std::set<std::string>{"sdk", "folder/"}));
}

TEST_F(ZipArchiveTest, StoredPermissionsAndLinksAreNotApplied) {
  // The high digits give the file type, 0100000 for a regular file and 0120000 for a link; the low
  // ones are the permissions, 0777 for run.sh and none for secret. A link's data is the path it
  // points at.
  const fs::path zip = make_zip({{.name = "run.sh", .data = "#!/bin/sh", .unix_mode = 0100777},
                                 {.name = "secret", .data = "s", .unix_mode = 0100000},
                                 {.name = "link", .data = "/etc/passwd", .unix_mode = 0120777}});
  EXPECT_EQ(extract_all(zip), std::nullopt);
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022, for example, this gives 0644.
  const auto default_perms = fs::perms(0666 & ~mask);
  EXPECT_EQ(fs::status(zipdir / "run.sh").permissions(), default_perms);
  EXPECT_EQ(fs::status(zipdir / "secret").permissions(), default_perms);
  // symlink_status does not follow links, so a link created here would be reported as one.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(zipdir / "link")));
  EXPECT_EQ(read_file(zipdir / "link"), "/etc/passwd");
}

#ifndef _WIN32  // links need a privilege on Windows
// An existing link in the tree is replaced by the member's file; what it pointed at is untouched.
TEST_F(ZipArchiveTest, ReplacesAnExistingLinkInsteadOfWritingThroughIt) {
  const fs::path outside = temp.write("outside.txt", "outside");
  fs::create_directories(zipdir);
  fs::create_symlink(outside, zipdir / "config.mk");
  // Renaming the temporary file over config.mk replaces the link's own directory entry; opening
  // config.mk for writing would have reached outside.txt.
  EXPECT_EQ(extract_all(make_zip({{.name = "config.mk", .data = "from the archive"}})),
            std::nullopt);
  EXPECT_EQ(read_file(outside), "outside");
  EXPECT_EQ(read_file(zipdir / "config.mk"), "from the archive");
}
#endif

TEST_F(ZipArchiveTest, OpeningFailsForAMissingFileOrNoZipArchive) {
  EXPECT_FALSE(ZipArchive::open(temp / "missing.zip").ok());
  EXPECT_FALSE(ZipArchive::open(temp.write("text.zip", "not an archive at all")).ok());
  EXPECT_FALSE(ZipArchive::open(mapfile::testing::fixture("arm_en.map")).ok());
  // A folder exists and can be named, but it is no archive either.
  EXPECT_FALSE(ZipArchive::open(temp.path()).ok());
}

}  // namespace
}  // namespace build
