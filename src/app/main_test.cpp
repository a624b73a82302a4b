// Start-up of the built program, run as a child process from a copy in a temporary tool folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui_test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using gui_test::TemporaryFolder;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
  TemporaryFolder tool;
  TemporaryFolder elsewhere;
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
  TemporaryFolder tool;
  TemporaryFolder elsewhere;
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

}  // namespace
