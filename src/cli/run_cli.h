#pragma once
// Test helper: runs the built parsetool-cli with arguments and collects its exit status, standard
// output and standard error.

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace cli_testing {

struct CliRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out, err;
};

// True when `text` has line ends and every one of them is the platform's: CR LF on Windows (no
// bare LF), LF elsewhere (no CR). The tool writes its files so.
inline bool has_platform_line_ends(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++lines;
#ifdef _WIN32
    if (i == 0 || text[i - 1] != '\r') return false;
#endif
  }
#ifndef _WIN32
  if (text.find('\r') != std::string::npos) return false;
#endif
  return lines > 0;
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifdef _WIN32
inline std::wstring wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(std::size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), size);
  return out;
}

// One argument of a command line as the C runtime splits it: in double quotes, with each double
// quote and the backslashes before it (or before the closing quote) doubled up.
inline std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
    } else {
      if (c == L'"') out.append(backslashes + 1, L'\\');
      backslashes = 0;
    }
    out.push_back(c);
  }
  out.append(backslashes, L'\\');
  out.push_back(L'"');
  return out;
}

// Text written by the program in text mode, read back as text: CR LF becomes LF.
inline std::string as_text(std::string bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  return out;
}

// Runs PARSETOOL_CLI with `args` (UTF-8, each passed as one argument) in the working folder `cwd`
// (empty: the current one). Standard output and error are read as text.
inline CliRun run_cli(std::vector<std::string> args, const std::filesystem::path& cwd = {}) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  static unsigned runs = 0;
  const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs);
  const std::filesystem::path out_name = folder / (L"parsetool-cli-out-" + tag);
  const std::filesystem::path err_name = folder / (L"parsetool-cli-err-" + tag);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto create = [&](const std::filesystem::path& name) {
    return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = create(out_name), err = create(err_name);
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);

  const std::wstring program = wide(PARSETOOL_CLI);
  std::wstring command_line = quoted(program);
  for (const auto& a : args) command_line += L" " + quoted(wide(a));
  std::wstring directory;
  if (!cwd.empty()) directory = std::filesystem::absolute(cwd).native();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  CliRun run;
  if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.status = int(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  run.out = as_text(slurp(out_name));
  run.err = as_text(slurp(err_name));
  std::filesystem::remove(out_name);
  std::filesystem::remove(err_name);
  return run;
}
#else
// Runs PARSETOOL_CLI with `args` (no shell) in the working folder `cwd` (empty: the current one).
inline CliRun run_cli(std::vector<std::string> args, const std::filesystem::path& cwd = {}) {
  char out_name[] = "/tmp/parsetool-cli-out-XXXXXX";
  char err_name[] = "/tmp/parsetool-cli-err-XXXXXX";
  int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name);
  CliRun run;
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> argv;
    std::string program = PARSETOOL_CLI;
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(out_fd);
  close(err_fd);
  run.out = slurp(out_name);
  run.err = slurp(err_name);
  std::filesystem::remove(out_name);
  std::filesystem::remove(err_name);
  return run;
}

#endif

}  // namespace cli_testing
