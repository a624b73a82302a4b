#include "build/child_process.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "mapfile/test_files.h"

namespace build {
namespace {

struct Output {
  std::vector<std::string> out;
  std::vector<std::string> err;
  int status = -1;
};

Output run(const std::vector<std::string>& arguments) {
  Output output;
  auto child = ChildProcess::start(arguments);
  EXPECT_TRUE(child.ok()) << (child.ok() ? "" : child.reason());
  if (!child.ok()) return output;
  output.status = child->read_lines([&](OutputStream stream, std::string_view line) {
    (stream == OutputStream::out ? output.out : output.err).emplace_back(line);
  });
  return output;
}

#ifdef _WIN32
// The stand-in program of the Windows tests (tests/stand_in_bash.cpp) in a folder of its own, which
// is all of PATH for the time of a test. It records its arguments in bash-record.txt beside itself.
class WindowsChildProcess : public ::testing::Test {
 protected:
  WindowsChildProcess() {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    saved_path_.resize(size);
    saved_path_.resize(GetEnvironmentVariableW(L"PATH", saved_path_.data(), size));
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(PARSETOOL_STAND_IN_BASH, bin / "stand-in.exe");
    SetEnvironmentVariableW(L"PATH", bin.c_str());
  }
  ~WindowsChildProcess() override { SetEnvironmentVariableW(L"PATH", saved_path_.c_str()); }

  // The arguments the stand-in received, its own name first.
  std::vector<std::string> recorded_arguments() const {
    std::vector<std::string> arguments;
    const std::string record = mapfile::testing::read_file(bin / "bash-record.txt");
    std::size_t start = 0;
    while (start < record.size()) {
      const std::size_t end = record.find('\n', start);
      const std::string line = record.substr(start, end - start);
      if (line.rfind("argument: ", 0) == 0) arguments.push_back(line.substr(10));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return arguments;
  }

  mapfile::testing::TempDir temp;
  const std::filesystem::path bin = temp / "bin";

 private:
  std::wstring saved_path_;
};

TEST_F(WindowsChildProcess, ReadsBothStreamsLineByLineAndReportsTheExitCode) {
  // Found through PATH, with ".exe" added to the name as Windows does.
  const Output output = run({"stand-in"});
  EXPECT_EQ(output.out, (std::vector<std::string>{"make: Entering the stand-in build",
                                                  "   indented\t\r", "\xE7\xBC\x96\xE8\xAF\x91 main.c",
                                                  "caf\xE9 au lait", "last line without line end"}));
  EXPECT_EQ(output.err, (std::vector<std::string>{"warning: on standard error"}));
  EXPECT_EQ(output.status, 2);
}

TEST_F(WindowsChildProcess, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  // Quotes, backslashes before quotes and at the end, blanks, what cmd.exe would expand, UTF-8.
  const std::vector<std::string> words = {
      "a b",  "'q'", "\"d\"", "$(touch pwned)", "x; y & z | w", "*", "",       "\xC3\xBC\\n",
      "C:\\dir\\", "a\\\\\"b", "%PATH%", "^", "\xE6\x88\x91\xE7\x9A\x84 SDK"};
  std::vector<std::string> arguments = {"stand-in"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  EXPECT_EQ(run(arguments).status, 2);
  std::vector<std::string> received = recorded_arguments();
  ASSERT_FALSE(received.empty());
  received.erase(received.begin());
  EXPECT_EQ(received, words);
}

TEST_F(WindowsChildProcess, OnlyThePathEntriesAreSearched) {
  // CreateProcess on its own would also look beside the tool, in the working folder and in the
  // system folders (where cmd.exe lies, and a bash.exe on recent Windows): none of them counts.
  const std::filesystem::path empty = temp / "empty";
  std::filesystem::create_directories(empty);
  SetEnvironmentVariableW(L"PATH", empty.c_str());
  for (const char* program : {"stand-in", "cmd", "parsetool-no-such-program-xyz"}) {
    auto child = ChildProcess::start({program});
    ASSERT_FALSE(child.ok()) << program;
    EXPECT_NE(child.reason().find(program), std::string::npos) << child.reason();
  }
  EXPECT_FALSE(ChildProcess::start({}).ok());
}
#else
std::vector<std::string> sh(const std::string& script) { return {"sh", "-c", script}; }

// No child of this process is left unreaped.
bool no_children_left() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(ChildProcess, ReadsBothStreamsLineByLineInOrder) {
  const Output output =
      run(sh("printf 'one\\ntwo\\r\\n\\n  indented\\n'; printf 'warning: x\\n' >&2; printf 'last'; "
             "printf 'error: y' >&2"));
  EXPECT_EQ(output.out, (std::vector<std::string>{"one", "two\r", "", "  indented", "last"}));
  EXPECT_EQ(output.err, (std::vector<std::string>{"warning: x", "error: y"}));
  EXPECT_EQ(output.status, 0);
  EXPECT_TRUE(no_children_left());
}

TEST(ChildProcess, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  const std::vector<std::string> words = {"a b",  "'q'", "\"d\"", "$(touch pwned)",
                                          "x; y", "*",   "",      "ü\\n"};
  std::vector<std::string> arguments = {"printf", "%s\\n"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  EXPECT_EQ(run(arguments).out, words);
}

TEST(ChildProcess, ReportsTheExitCodeOrTheSignal) {
  EXPECT_EQ(run(sh("exit 3")).status, 3);
  EXPECT_EQ(run(sh("kill -TERM $$")).status, 128 + SIGTERM);
  EXPECT_TRUE(no_children_left());
}

// The tool's own standard input holds a line for the time of the test: a child that inherited it
// would print that line (and, with an open terminal, would wait for more).
TEST(ChildProcess, AChildThatReadsItsInputSeesItsEndAtOnce) {
  const int saved_input = ::dup(0);
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::write(input[1], "tool input\n", 11), 11);
  ::close(input[1]);
  ::dup2(input[0], 0);
  ::close(input[0]);
  const Output output = run(sh("cat; read line; echo \"read: $?\""));
  ::dup2(saved_input, 0);
  ::close(saved_input);
  EXPECT_EQ(output.out, (std::vector<std::string>{"read: 1"}));
}

// A child that fills the standard-error pipe before writing its output would stall if standard
// error were read only after standard output ended.
TEST(ChildProcess, ReadsStandardErrorWhileStandardOutputIsOpen) {
  const Output output =
      run(sh("i=0; while [ $i -lt 4000 ]; do echo \"warning number $i of many\" >&2; "
             "i=$((i+1)); done; echo done"));
  EXPECT_EQ(output.err.size(), 4000u);
  EXPECT_EQ(output.err.back(), "warning number 3999 of many");
  EXPECT_EQ(output.out, (std::vector<std::string>{"done"}));
}

TEST(ChildProcess, LongLinesAndLargeOutputArriveWhole) {
  const Output output = run(sh("head -c 300000 /dev/zero | tr '\\0' x; echo; seq 1 20000"));
  ASSERT_EQ(output.out.size(), 20001u);
  EXPECT_EQ(output.out[0], std::string(300000, 'x'));
  EXPECT_EQ(output.out[1], "1");
  EXPECT_EQ(output.out.back(), "20000");
}

TEST(ChildProcess, AProgramThatCannotBeStartedFails) {
  auto missing = ChildProcess::start({"parsetool-no-such-program-xyz"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.reason().find("parsetool-no-such-program-xyz"), std::string::npos);
  EXPECT_FALSE(ChildProcess::start({"/"}).ok());
  EXPECT_FALSE(ChildProcess::start({}).ok());
  EXPECT_TRUE(no_children_left());
}

TEST(ChildProcess, AChildNeverReadIsStillReaped) {
  {
    auto child = ChildProcess::start(sh("echo unread"));
    ASSERT_TRUE(child.ok());
  }
  EXPECT_TRUE(no_children_left());
}

#endif  // _WIN32

struct CommandLineCase {
  std::vector<std::string> arguments;
  const char* line;
};

class WindowsCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Expected lines follow the splitting rules of the Microsoft C runtime (CommandLineToArgvW).
TEST_P(WindowsCommandLine, QuotesEachArgumentWhole) {
  EXPECT_EQ(windows_command_line(GetParam().arguments), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsCommandLine,
    ::testing::Values(CommandLineCase{{"bash", "-c", "make -j4 -C '/home/root/my sdk'"},
                                      R"("bash" "-c" "make -j4 -C '/home/root/my sdk'")"},
                      CommandLineCase{{"a\"b"}, R"("a\"b")"},
                      CommandLineCase{{"a\\\"b"}, R"("a\\\"b")"},
                      CommandLineCase{{"C:\\dir\\"}, R"("C:\dir\\")"},
                      CommandLineCase{{"a\\b c"}, R"("a\b c")"}, CommandLineCase{{""}, R"("")"},
                      CommandLineCase{{"x", ""}, R"("x" "")"}));

}  // namespace
}  // namespace build
