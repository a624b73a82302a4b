#include "mapfile/report/report_files.h"

#include <gtest/gtest.h>

namespace mapfile {
namespace {

TEST(FileStem, DropsOnlyTheLastExtension) {
  struct Case {
    const char* name;
    const char* stem;
  } cases[] = {
      {"app.map", "app"},
      {"app.elf.map", "app.elf"},  // two extensions: only the last goes
      {"app", "app"},              // no dot
      {"app.", "app"},             // an empty extension
      {".map", ".map"},            // a leading dot alone: the whole name
      {"..map", "..map"},          // nothing but dots before the last dot
      {"...", "..."},
      {".hidden.map", ".hidden"},
      {"v1.2 build.map", "v1.2 build"},
      {"固件.map", "固件"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_stem(c.name), c.stem) << c.name;
}

TEST(ReportFiles, AreTheStemWithThreeExtensionsInTheOutputFolder) {
  const ReportFiles files = report_files("/tool/map", "firmware.release.map");
  EXPECT_EQ(files.csv, std::filesystem::path("/tool/map/firmware.release.csv"));
  EXPECT_EQ(files.html, std::filesystem::path("/tool/map/firmware.release.html"));
  EXPECT_EQ(files.txt, std::filesystem::path("/tool/map/firmware.release.txt"));
  // A map named like an intermediate file of the cross-reference analysis replaces it.
  EXPECT_EQ(report_files("/tool/map", "map_file_tmp.map").txt,
            std::filesystem::path("/tool/map/map_file_tmp.txt"));
  EXPECT_EQ(report_files("/tool/map", "固件.map").csv,
            std::filesystem::path(u8"/tool/map/固件.csv"));
}

}  // namespace
}  // namespace mapfile
