#pragma once
// Child processes for the build jobs: started with an argument list (never through a shell), their
// standard output and standard error read line by line at the same time, their exit status
// collected. wxExecute cannot serve here: it must be called from the GUI thread, and the jobs that
// start children run on their own threads.
//
// A ChildProcess belongs to the thread that started it; its callbacks run on that thread. No
// wxWidgets here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace build {

enum class OutputStream { out, err };

class ChildProcess {
 public:
  // Called for every line of the child's output, without its line feed; a last line without one
  // counts too. Lines of each stream come in order; the two streams interleave as they arrive.
  using LineHandler = std::function<void(OutputStream stream, std::string_view line)>;

  // Starts `arguments[0]`, found through PATH as the shells do, with `arguments` as its argument
  // list. The child inherits the environment and the working folder. Its standard input is closed
  // from the start (it reads end of file at once, so a child that asks for input ends instead of
  // waiting); its standard output and standard error are pipes to us. Fails when the program
  // cannot be started (not found, not executable), with the reason in a user's words.
  static mapfile::Result<ChildProcess> start(const std::vector<std::string>& arguments);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();  // closes the pipes and waits for the child if read_lines did not

  // Reads standard output and standard error to their ends, both at once so that neither pipe
  // can fill up and stall the child, calling `on_line` for every line; then waits for the child.
  // Returns its exit code, or 128 + the signal number when a signal ended it. Call once.
  int read_lines(const LineHandler& on_line);

 private:
  struct Handles;  // the platform's process and pipe handles
  explicit ChildProcess(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

// The Windows command line that gives a child exactly `arguments` when it splits its command line
// the way the C runtime does (MSYS2 programs follow the same rules for double quotes): each
// argument in double quotes, with its double quotes and the backslashes before them escaped.
std::string windows_command_line(const std::vector<std::string>& arguments);

}  // namespace build
