#pragma once
// Test helper: runs the built parsetool-cli with arguments and collects its exit status, standard
// output and standard error.

#include <sys/wait.h>
#include <unistd.h>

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

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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

}  // namespace cli_testing
