// The Windows build road, for real: PATH holding msys64\usr\bin alone, the toolchain step over the
// whole build tree, and `bash -c "make -j4 -C '<msys path>'"` started through that PATH, with its
// output in the build page's log. bash.exe is a stand-in built with the tests, which records how
// it was started. Windows only: elsewhere the build runs the system's make (see
// generation_image_test.cpp).

#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>
#include <wx/frame.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/tool_folders.h"
#include "build/msys_command.h"
#include "build/page_generation.h"
#include "gui_test_support.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"

namespace build {
namespace {

namespace fs = std::filesystem;
using mapfile::path_text;
using mapfile::utf8_path;
using mapfile::testing::read_file;

// The lines of the stand-in's record that start with `key`, without it.
std::vector<std::string> recorded(const std::string& record, const std::string& key) {
  std::vector<std::string> values;
  std::size_t start = 0;
  while (start < record.size()) {
    std::size_t end = record.find('\n', start);
    if (end == std::string::npos) end = record.size();
    const std::string line = record.substr(start, end - start);
    if (line.rfind(key, 0) == 0) values.push_back(line.substr(key.size()));
    start = end + 1;
  }
  return values;
}

class WindowsBuild : public ::testing::Test {
 protected:
  WindowsBuild() : folders(app::tool_folders()) {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    saved_path_.resize(size);
    saved_path_.resize(GetEnvironmentVariableW(L"PATH", saved_path_.data(), size));

    frame_ = new wxFrame(nullptr, wxID_ANY, "build page", wxDefaultPosition, wxSize(1200, 700));
    page = new PageGeneration(frame_);
    frame_->Show();
    previous_presenter_ = set_notice_presenter([this](const wxString& caption, const wxString& text) {
      notices.push_back(caption + ": " + text);
      log_at_notice = page->display->GetValue();
    });
  }
  ~WindowsBuild() override {
    set_notice_presenter(previous_presenter_);
    frame_->Destroy();
    gui_test::pump_pending();
    app::set_path_variable(saved_path_);
    std::error_code ignored;
    fs::remove_all(folders.app_path / "msys64", ignored);
  }

  static void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // Builds `folder` as the user does: the build button, the folder chosen in the dialog.
  void build(const fs::path& folder) {
    page->choose_build_folder = [folder] { return std::optional<wxString>(folder.native()); };
    wxCommandEvent click(wxEVT_BUTTON, page->button_compile->GetId());
    click.SetEventObject(page->button_compile);
    page->button_compile->ProcessWindowEvent(click);
    ASSERT_TRUE(gui_test::pump_until([&] { return !notices.empty(); }))
        << "no notice came; the log:\n" << page->display->GetValue().utf8_string();
  }

  const app::ToolFolders& folders;
  wxFrame* frame_;
  PageGeneration* page;
  std::vector<wxString> notices;
  wxString log_at_notice;

 private:
  std::wstring saved_path_;
  NoticePresenter previous_presenter_;
};

TEST_F(WindowsBuild, BashFromTheMsysToolsBuildsTheChosenFolderAfterTheToolchainStep) {
  // The tool folder as a user lays it out: bash in msys64\usr\bin, the tool's toolchain file, and
  // two SDKs in the build tree, each with toolchain.mk files of its own.
  ASSERT_FALSE(folders.toolchain.empty());
  fs::create_directories(folders.makedir);
  fs::copy_file(PARSETOOL_STAND_IN_BASH, folders.makedir / "bash.exe");
  write_file(folders.toolchain, "CROSS = ours\r\n");
  const fs::path chosen = folders.zipdir / utf8_path("sdk/我的 app's $(touch pwned) `id` & x");
  fs::create_directories(chosen);
  const std::vector<fs::path> toolchain_files = {
      folders.zipdir / "sdk" / "toolchain.mk", chosen / "toolchain.mk",
      folders.zipdir / "other sdk" / "deep" / "er" / "toolchain.mk"};
  for (const fs::path& file : toolchain_files) write_file(file, "CROSS = theirs\n");
  write_file(folders.zipdir / "other sdk" / "toolchain.mk.bak", "CROSS = theirs\n");

  // Start-up's PATH: the MSYS2 tools and nothing else. bash is found there and only there.
  const auto path = app::tools_path_variable(app::Platform::windows, folders.makedir);
  ASSERT_TRUE(path.has_value());
  app::set_path_variable(*path);
  EXPECT_EQ(path_text(fs::path(_wgetenv(L"PATH"))), path_text(folders.makedir));

  build(chosen);

  // The stand-in was started as bash -c with one command text, PATH the MSYS2 tools alone.
  const std::string record = read_file(folders.makedir / "bash-record.txt");
  ASSERT_FALSE(record.empty()) << "bash.exe did not run";
  const std::string msys = "/home/root/sdk/我的 app's $(touch pwned) `id` & x";
  const std::vector<std::string> arguments = recorded(record, "argument: ");
  ASSERT_EQ(arguments.size(), 3u) << record;
  EXPECT_EQ(arguments[0], "bash");
  EXPECT_EQ(arguments[1], "-c");
  // The folder is one single-quoted bash word: its quote is closed, escaped and reopened, and
  // nothing else in it is special between single quotes.
  EXPECT_EQ(arguments[2], "make -j4 -C '/home/root/sdk/我的 app'\\''s $(touch pwned) `id` & x'");
  EXPECT_EQ(arguments[2], bash_make_command(msys));
  EXPECT_EQ(recorded(record, "PATH: "), std::vector<std::string>{path_text(folders.makedir)});

  // Every toolchain.mk of the build tree, not only the chosen SDK's, is now the tool's own.
  for (const fs::path& file : toolchain_files)
    EXPECT_EQ(read_file(file), "CROSS = ours\r\n") << path_text(file);
  EXPECT_EQ(read_file(folders.zipdir / "other sdk" / "toolchain.mk.bak"), "CROSS = theirs\n");
  EXPECT_EQ(read_file(folders.toolchain), "CROSS = ours\r\n");

  // The log: the job's lines, then the build's, each trimmed, the bad byte replaced; the notice
  // after all of them although bash failed. Standard error is read beside standard output, so its
  // line may come anywhere among the build's.
  wxString log = log_at_notice;
  EXPECT_EQ(log.Replace("warning: on standard error\n", "", false), 1u) << log.utf8_string();
  EXPECT_EQ(log, wxString::FromUTF8("\n开始编译文件\n"
                                    "编译目录：" + msys + "\n"
                                    "make: Entering the stand-in build\n"
                                    "indented\n"
                                    "编译 main.c\n"
                                    "caf\xEF\xBF\xBD au lait\n"
                                    "last line without line end\n"));
  EXPECT_EQ(notices, std::vector<wxString>{"Info: Compile Finished"});
  EXPECT_FALSE(fs::exists(chosen / "pwned"));
}

TEST_F(WindowsBuild, WithoutBashInTheMsysToolsNoBuildStarts) {
  // msys64 is not ours: a tool folder without it must not find a bash elsewhere on the system.
  const fs::path chosen = folders.zipdir / "sdk";
  fs::create_directories(chosen);
  fs::create_directories(folders.makedir);
  app::set_path_variable(folders.makedir.native());

  page->choose_build_folder = [chosen] { return std::optional<wxString>(chosen.native()); };
  wxCommandEvent click(wxEVT_BUTTON, page->button_compile->GetId());
  click.SetEventObject(page->button_compile);
  page->button_compile->ProcessWindowEvent(click);
  // The job's messages come, then nothing: no build output and no notice.
  ASSERT_TRUE(gui_test::pump_until(
      [&] { return page->display->GetValue().Contains(wxString::FromUTF8("编译目录：/home/root/sdk")); }));
  gui_test::pump_until([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_EQ(page->display->GetValue(), wxString::FromUTF8("\n开始编译文件\n编译目录：/home/root/sdk\n"));
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace build

#endif  // _WIN32
