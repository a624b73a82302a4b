// Start-up of the built program, run as a child process from a copy in a temporary tool folder.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui_test_support.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

using mapfile::testing::TempDir;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

#ifdef _WIN32
// Installs a copy of the built program in `tool_folder`, as a user unzips it.
fs::path install_program(const fs::path& tool_folder) {
  const fs::path exe = tool_folder / "parsetool.exe";
  fs::copy_file(PARSETOOL_GUI_EXE, exe);
  return exe;
}

// The program as a child process, started without arguments in `working_directory`. Terminated
// when still running at the end of the test.
class Program {
 public:
  Program(const fs::path& exe, const fs::path& working_directory) {
    std::wstring command_line = L"\"" + exe.native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       working_directory.c_str(), &startup, &process_)) {
      CloseHandle(process_.hThread);
    } else {
      process_.hProcess = nullptr;
    }
  }
  ~Program() {
    if (running()) TerminateProcess(process_.hProcess, 9);
    if (process_.hProcess) {
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
    }
  }

  bool started() const { return process_.hProcess != nullptr; }
  bool running() const {
    return started() && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
  }

  // The exit code once the program has ended, waiting for at most gui_test::generous_timeout.
  std::optional<DWORD> wait() const {
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
        gui_test::generous_timeout);
    if (!started() || WaitForSingleObject(process_.hProcess, DWORD(limit.count())) != WAIT_OBJECT_0)
      return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  // The visible top-level windows of the program, with their titles and window classes.
  struct Window {
    HWND handle;
    std::wstring title, window_class;
  };
  std::vector<Window> windows() const {
    struct Search {
      DWORD id;
      std::vector<Window> found;
    } search{process_.dwProcessId, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner == s->id && IsWindowVisible(window))
            s->found.push_back({window, text_of(window), class_of(window)});
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Waits until the program shows a window for which `wanted` is true.
  std::optional<Window> wait_for_window(const std::function<bool(const Window&)>& wanted) const {
    const auto deadline = std::chrono::steady_clock::now() + gui_test::generous_timeout;
    while (running() && std::chrono::steady_clock::now() < deadline) {
      for (const Window& w : windows())
        if (wanted(w)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  static std::wstring text_of(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
  }
  static std::wstring class_of(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
  }

 private:
  PROCESS_INFORMATION process_{};
};

// The texts of a dialog's static controls, one after the other: a message box's message.
std::wstring static_texts(HWND dialog) {
  std::wstring texts;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        if (Program::class_of(child) == L"Static")
          *reinterpret_cast<std::wstring*>(data) += Program::text_of(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

TEST(WindowsStartUp, MapBlockedByAFileShowsTheReasonInAMessageBoxAndEndsTheProgram) {
  // A window program has no console: the user double-clicks it, and the reason comes in a box.
  TempDir tool;
  TempDir elsewhere;
  const fs::path exe = install_program(tool.path());
  const fs::path map = tool.path() / "map";
  std::ofstream(map) << "a file, not a folder";

  Program program(exe, elsewhere.path());
  ASSERT_TRUE(program.started());
  const auto box = program.wait_for_window(
      [](const Program::Window& w) { return w.window_class == L"#32770"; });
  ASSERT_TRUE(box.has_value()) << "no message box came up";
  EXPECT_EQ(box->title, L"Tessivar Lab Parse Tool");
  const std::wstring message = static_texts(box->handle);
  EXPECT_NE(message.find(L"cannot create the map folder " + map.native()), std::wstring::npos)
      << mapfile::path_text(fs::path(message));
  // Only the box: no main window came up.
  for (const auto& w : program.windows()) EXPECT_EQ(w.window_class, L"#32770");

  PostMessageW(box->handle, WM_COMMAND, IDOK, 0);
  const auto code = program.wait();
  ASSERT_TRUE(code.has_value()) << "the program did not end after the box was closed";
  EXPECT_EQ(*code, 1u);
  EXPECT_EQ(read_all(map), "a file, not a folder");
}

TEST(WindowsStartUp, FreshToolFolderGetsItsMapFolderAndTheMainWindow) {
  TempDir tool;
  TempDir elsewhere;
  const fs::path exe = install_program(tool.path());

  Program program(exe, elsewhere.path());
  ASSERT_TRUE(program.started());
  const auto frame = program.wait_for_window(
      [](const Program::Window& w) { return w.title == L"Tessivar Lab Parse Tool"; });
  ASSERT_TRUE(frame.has_value()) << "the main window did not come up";
  EXPECT_NE(frame->window_class, L"#32770");
  EXPECT_TRUE(fs::is_directory(tool.path() / "map"));
  EXPECT_FALSE(fs::exists(elsewhere.path() / "map"));
  EXPECT_TRUE(program.running());
}
#else
// Installs a copy of the built program in `tool_folder`, as an installer would.
fs::path install_program(const fs::path& tool_folder) {
  const fs::path exe = tool_folder / "parsetool";
  fs::copy_file(PARSETOOL_GUI_EXE, exe);
  fs::permissions(exe, fs::perms::owner_all, fs::perm_options::add);
  return exe;
}

// The program as a child process, started without arguments in `working_directory`; its stderr
// goes to `stderr_file`. Killed when still running at the end of the test.
class Program {
 public:
  Program(const fs::path& exe, const fs::path& working_directory, const fs::path& stderr_file,
          bool with_display) {
    // Everything the child needs is prepared before fork: the child only makes system calls.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      const bool is_display =
          variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0;
      if (with_display || !is_display) environment.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string exe_text = exe.string();
    const std::string directory = working_directory.string();
    const std::string err = stderr_file.string();
    char* argv[] = {const_cast<char*>(exe_text.c_str()), nullptr};

    pid_ = fork();
    if (pid_ == 0) {
      const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null_fd = open("/dev/null", O_RDWR);
      if (err_fd < 0 || null_fd < 0 || dup2(err_fd, 2) < 0 || dup2(null_fd, 1) < 0 ||
          dup2(null_fd, 0) < 0 || chdir(directory.c_str()) != 0) {
        _exit(126);
      }
      execve(exe_text.c_str(), argv, envp.data());
      _exit(127);
    }
  }

  ~Program() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  // The wait status once the program has ended; nullopt while it runs.
  std::optional<int> poll() {
    if (status_ || pid_ <= 0) return status_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_;
  }

  // Waits for the end, for at most gui_test::generous_timeout.
  std::optional<int> wait() {
    const auto deadline = std::chrono::steady_clock::now() + gui_test::generous_timeout;
    while (!poll() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
  }

  bool running() { return pid_ > 0 && !poll(); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

TEST(StartUp, MapBlockedByAFileEndsTheProgramBeforeAnyWindowWithOneLineNamingThePath) {
  TempDir tool;
  TempDir elsewhere;
  const fs::path exe = install_program(tool.path());
  const fs::path map = tool.path() / "map";
  std::ofstream(map) << "a file, not a folder";
  const fs::path stderr_file = elsewhere.path() / "stderr.txt";

  // No display at all: a program that reached the GUI before failing would report that instead.
  Program program(exe, elsewhere.path(), stderr_file, /*with_display=*/false);
  ASSERT_TRUE(program.started());
  const auto status = program.wait();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_NE(WEXITSTATUS(*status), 0);

  const std::string err = read_all(stderr_file);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "expected exactly one line:\n" << err;
  EXPECT_NE(err.find(map.string()), std::string::npos) << err;
  EXPECT_EQ(read_all(map), "a file, not a folder");
}

TEST(StartUp, FreshToolFolderGetsItsMapFolderBesideTheProgramWhateverTheWorkingDirectory) {
  TempDir tool;
  TempDir elsewhere;
  const fs::path exe = install_program(tool.path());
  const fs::path map = tool.path() / "map";
  const fs::path stderr_file = tool.path() / "stderr.txt";
  ASSERT_FALSE(fs::exists(map));

  Program program(exe, elsewhere.path(), stderr_file, /*with_display=*/true);
  ASSERT_TRUE(program.started());
  const auto deadline = std::chrono::steady_clock::now() + gui_test::generous_timeout;
  while (!fs::is_directory(map) && program.running() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(fs::is_directory(map)) << "stderr: " << read_all(stderr_file);
  EXPECT_TRUE(program.running()) << "the program ended at start-up; stderr: "
                                 << read_all(stderr_file);
  EXPECT_FALSE(fs::exists(elsewhere.path() / "map"));
}

#endif  // _WIN32

}  // namespace
