#include "gui/wx_path.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <fstream>
#include <string>

#include "gui_test_support.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

fs::path utf8_path(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// A folder name a Chinese-speaking user types into a dialog reaches the file system as that
// folder, and comes back to the window as the same text.
TEST(WxPath, NonAsciiNamesSurviveTheWayToTheFileSystemAndBack) {
  gui_test::TemporaryFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string name = "固件 报告 (v2)";
  const wxString typed = to_wx(temp.path()) + wxFILE_SEP_PATH + wxString::FromUTF8(name);

  const fs::path folder = to_path(typed);
  EXPECT_EQ(folder, temp.path() / utf8_path(name));
  ASSERT_TRUE(fs::create_directory(folder));
  std::ofstream(folder / "app.map") << "x";
  EXPECT_TRUE(fs::exists(temp.path() / utf8_path(name) / "app.map"));

  EXPECT_EQ(to_wx(folder), typed);
  const std::u8string utf8 = folder.u8string();
  EXPECT_EQ(to_wx(folder).utf8_string(), std::string(utf8.begin(), utf8.end()));
}

}  // namespace
}  // namespace gui
