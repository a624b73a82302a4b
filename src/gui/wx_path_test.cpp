#include "gui/wx_path.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <fstream>
#include <string>

#include "mapfile/test_files.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

// A folder name a Chinese-speaking user types into a dialog reaches the file system as that
// folder, and comes back to the window as the same text.
TEST(WxPath, NonAsciiNamesSurviveTheWayToTheFileSystemAndBack) {
  mapfile::testing::TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string name = "固件 报告 (v2)";
  const wxString typed = to_wx(temp.path()) + wxFILE_SEP_PATH + wxString::FromUTF8(name);

  const fs::path folder = to_path(typed);
  EXPECT_EQ(folder, temp / name);
  ASSERT_TRUE(fs::create_directory(folder));
  std::ofstream(folder / "app.map") << "x";
  EXPECT_TRUE(fs::exists(temp / name / "app.map"));

  EXPECT_EQ(to_wx(folder), typed);
  const std::u8string utf8 = folder.u8string();
  EXPECT_EQ(to_wx(folder).utf8_string(), std::string(utf8.begin(), utf8.end()));
}

}  // namespace
}  // namespace gui
