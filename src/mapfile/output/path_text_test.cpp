#include "mapfile/output/path_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "mapfile/output/c_file.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/output/output_file.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

// Folder and file names as users give them: Chinese, accented, with blanks.
const char* const names[] = {"app.map", "链接 映射.map", "Café résumé.map", "目录/子目录/a b.map"};

TEST(PathText, Utf8NamesRoundTripWithTheirCharacters) {
  for (const char* name : names) {
    const fs::path path = utf8_path(name);
    EXPECT_EQ(path_text(path), name);
    // The path holds the characters, not the bytes: the same path as the one written natively.
    EXPECT_EQ(path, fs::path(std::u8string(reinterpret_cast<const char8_t*>(name))));
  }
  // One character each, whatever the platform's string type.
  EXPECT_EQ(utf8_path("链").native().size(), fs::path::string_type::size_type(
                                                  sizeof(fs::path::value_type) == 1 ? 3 : 1));
  EXPECT_EQ(path_text(fs::path()), "");
}

TEST(CFile, OpensAndCreatesFilesWhateverTheirNames) {
  TempDir dir;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const fs::path path = dir.path() / utf8_path(name);
    fs::create_directories(path.parent_path());

    UniqueFile created = create_new_file(path);
    ASSERT_TRUE(created);
    ASSERT_GE(std::fputs("first\n", created.get()), 0);
    created.reset();
    // Binary: the line end is written as given, on every platform.
    EXPECT_EQ(read_file(path), "first\n");

    // An existing file is never touched by exclusive creation.
    errno = 0;
    EXPECT_FALSE(create_new_file(path));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(path), "first\n");

    UniqueFile opened = open_file(path, "rb");
    ASSERT_TRUE(opened);
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, opened.get()), 6u);
  }
  errno = 0;
  EXPECT_FALSE(open_file(dir.path() / utf8_path("缺少.map"), "rb"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(PathText, MapFilesAndReportsInNonAsciiFoldersAreReadAndWritten) {
  TempDir dir;
  const fs::path folder = dir.path() / utf8_path("固件 报告");
  fs::create_directories(folder);
  const fs::path map = folder / utf8_path("链接.map");
  ASSERT_TRUE(write_output_file(map, "Memory Configuration\n属性\n").ok());
  EXPECT_EQ(read_file(map), with_line_ends("Memory Configuration\n属性\n"));
  auto text = read_map_text(map);
  ASSERT_TRUE(text.ok()) << text.reason();
  EXPECT_EQ(*text, "Memory Configuration\n属性\n");

  // Reasons name the file in UTF-8, as the user wrote it.
  auto missing = read_map_text(folder / utf8_path("缺少.map"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.reason(),
            "cannot read " + path_text(folder / utf8_path("缺少.map")) + ": No such file or directory");
  EXPECT_NE(missing.reason().find("固件 报告"), std::string::npos);
}

#ifdef _WIN32
TEST(PathText, WindowsPathsWithDrivesAndEitherSeparator) {
  // A folder written with forward slashes, backslashes or both, under its drive letter, is one
  // folder: files written through one spelling are read through the others.
  TempDir dir;
  const std::string base = path_text(dir.path());
  ASSERT_EQ(base.substr(1, 2), ":\\") << base;  // the temporary folder has a drive prefix
  std::string forward = base;
  for (char& c : forward)
    if (c == '\\') c = '/';

  const fs::path written = utf8_path(base + "\\报告\\app.csv");
  fs::create_directories(written.parent_path());
  ASSERT_TRUE(write_output_file(written, "a,b\n").ok());
  EXPECT_EQ(read_file(written), "a,b\r\n");
  for (const std::string& spelling :
       {forward + "/报告/app.csv", base + "/报告\\app.csv", forward + "\\报告/app.csv"}) {
    SCOPED_TRACE(spelling);
    auto text = read_map_text(utf8_path(spelling));
    ASSERT_TRUE(text.ok()) << text.reason();
    EXPECT_EQ(*text, "a,b\n");
    EXPECT_TRUE(fs::equivalent(utf8_path(spelling), written));
  }
  // A drive-relative spelling (no separator after the drive letter) names the file too, once
  // the drive's current folder is the parent of the report folder.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  auto relative = read_map_text(utf8_path(base.substr(0, 2) + "报告/app.csv"));
  fs::current_path(previous);
  ASSERT_TRUE(relative.ok()) << relative.reason();
  EXPECT_EQ(*relative, "a,b\n");
}
#endif

}  // namespace
}  // namespace mapfile
