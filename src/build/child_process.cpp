#include "build/child_process.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <optional>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

namespace build {
namespace {

// Cuts a stream of bytes into lines at line feeds; what is left at the end is a line too.
class LineSplitter {
 public:
  LineSplitter(OutputStream stream, const ChildProcess::LineHandler& on_line)
      : stream_(stream), on_line_(on_line) {}

  void feed(std::string_view bytes) {
    std::size_t start = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos;
         lf = bytes.find('\n', start)) {
      if (pending_.empty()) {
        on_line_(stream_, bytes.substr(start, lf - start));
      } else {
        pending_.append(bytes.substr(start, lf - start));
        on_line_(stream_, pending_);
        pending_.clear();
      }
      start = lf + 1;
    }
    pending_.append(bytes.substr(start));
  }

  void finish() {
    if (!pending_.empty()) on_line_(stream_, pending_);
    pending_.clear();
  }

 private:
  OutputStream stream_;
  const ChildProcess::LineHandler& on_line_;
  std::string pending_;
};

}  // namespace

std::string windows_command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += '"';
    std::size_t backslashes = 0;
    for (char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes count only before a double quote: doubled there, and the quote escaped.
      line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
      line += c;
      backslashes = 0;
    }
    // Before the closing quote, backslashes are doubled so that they do not escape it.
    line.append(2 * backslashes, '\\');
    line += '"';
  }
  return line;
}

#ifndef _WIN32

struct ChildProcess::Handles {
  pid_t pid = -1;
  int out = -1;  // read ends of the child's standard output and standard error
  int err = -1;

  void close_pipes() {
    for (int* fd : {&out, &err})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
  }

  // Waits for the child after closing our ends of its pipes (a child still writing then gets
  // SIGPIPE instead of blocking), so no zombie remains. Returns the exit code or 128 + signal.
  int reap() {
    close_pipes();
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }
};

namespace {

// A pipe whose ends are closed on exec (so that a child started at the same time by another job
// does not hold them open and keep us from seeing the end of the output) and are never one of the
// standard descriptors 0 to 2, which the child's set-up overwrites.
bool make_pipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] > 2) continue;
    int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
    ::close(ends[i]);
    ends[i] = moved;
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  for (int i = 0; i < 2; ++i)
    if (ends[i] >= 0) ::close(ends[i]);
  return false;
}

}  // namespace

mapfile::Result<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].empty())
    return mapfile::Failure{"no program given to start"};
  int out[2];
  int err[2];
  if (!make_pipe(out)) return mapfile::Failure{"cannot create a pipe for " + arguments[0]};
  if (!make_pipe(err)) {
    ::close(out[0]);
    ::close(out[1]);
    return mapfile::Failure{"cannot create a pipe for " + arguments[0]};
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  // The child starts with no blocked signals and SIGPIPE at its default, whatever this thread
  // has, as a program started from a shell would.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (failed != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return mapfile::Failure{"cannot start " + arguments[0] + ": " +
                            std::generic_category().message(failed)};
  }
  auto handles = std::make_unique<Handles>();
  handles->pid = pid;
  handles->out = out[0];
  handles->err = err[0];
  return ChildProcess(std::move(handles));
}

int ChildProcess::read_lines(const LineHandler& on_line) {
  LineSplitter splitters[2] = {{OutputStream::out, on_line}, {OutputStream::err, on_line}};
  pollfd pipes[2] = {{handles_->out, POLLIN, 0}, {handles_->err, POLLIN, 0}};
  int open_pipes = 2;
  char buffer[64 * 1024];
  while (open_pipes > 0) {
    if (::poll(pipes, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int s = 0; s < 2; ++s) {
      if (pipes[s].fd < 0 || pipes[s].revents == 0) continue;
      const ssize_t got = ::read(pipes[s].fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got > 0) {
        splitters[s].feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        continue;
      }
      // End of this stream (or a read error, which ends it as well).
      splitters[s].finish();
      ::close(pipes[s].fd);
      (s == 0 ? handles_->out : handles_->err) = -1;
      pipes[s].fd = -1;
      --open_pipes;
    }
  }
  return handles_->reap();
}

ChildProcess::~ChildProcess() {
  if (handles_) handles_->reap();
}

#else  // _WIN32

struct ChildProcess::Handles {
  HANDLE process = nullptr;
  HANDLE out = nullptr;  // read ends of the child's standard output and standard error
  HANDLE err = nullptr;

  void close_pipes() {
    for (HANDLE* h : {&out, &err})
      if (*h) {
        CloseHandle(*h);
        *h = nullptr;
      }
  }

  int reap() {
    close_pipes();
    if (!process) return -1;
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    process = nullptr;
    return static_cast<int>(code);
  }
};

namespace {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// The program's file, looked up in the entries of PATH only. CreateProcess's own search would try
// the tool's folder, the working folder and the system folders first, and the system folder of
// recent Windows holds a bash.exe of its own.
std::optional<std::wstring> find_on_path(const std::string& program) {
  namespace fs = std::filesystem;
  fs::path name(widen(program));
  if (!name.has_extension()) name += L".exe";
  if (name.has_parent_path()) return name.wstring();
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    if (end > start) {
      std::error_code ec;
      const fs::path candidate = fs::path(path.substr(start, end - start)) / name;
      if (fs::is_regular_file(candidate, ec)) return candidate.wstring();
    }
    start = end + 1;
  }
  return std::nullopt;
}

void read_pipe(HANDLE pipe, LineSplitter& splitter, std::mutex& handler_mutex) {
  char buffer[64 * 1024];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    std::lock_guard lock(handler_mutex);
    splitter.feed(std::string_view(buffer, got));
  }
  std::lock_guard lock(handler_mutex);
  splitter.finish();
}

}  // namespace

mapfile::Result<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].empty())
    return mapfile::Failure{"no program given to start"};
  const auto program = find_on_path(arguments[0]);
  if (!program) return mapfile::Failure{"cannot find " + arguments[0] + " on PATH"};

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
  const auto close_all = [&] {
    for (HANDLE h : {input, out_read, out_write, err_read, err_write})
      if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  };
  if (input == INVALID_HANDLE_VALUE || !CreatePipe(&out_read, &out_write, &inheritable, 0) ||
      !CreatePipe(&err_read, &err_write, &inheritable, 0)) {
    close_all();
    return mapfile::Failure{"cannot create a pipe for " + arguments[0]};
  }
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

  // Only these three handles reach the child: a child started at the same time by another job
  // must not hold our pipes open.
  HANDLE inherited[3] = {input, out_write, err_write};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size) ||
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr)) {
    close_all();
    return mapfile::Failure{"cannot prepare the start of " + arguments[0]};
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = out_write;
  startup.StartupInfo.hStdError = err_write;
  startup.lpAttributeList = list;
  std::wstring command_line = widen(windows_command_line(arguments));
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                     nullptr, nullptr, &startup.StartupInfo, &process);
  DeleteProcThreadAttributeList(list);
  CloseHandle(input);
  CloseHandle(out_write);
  CloseHandle(err_write);
  input = out_write = err_write = nullptr;
  if (!started) {
    close_all();
    return mapfile::Failure{"cannot start " + arguments[0]};
  }
  CloseHandle(process.hThread);
  auto handles = std::make_unique<Handles>();
  handles->process = process.hProcess;
  handles->out = out_read;
  handles->err = err_read;
  return ChildProcess(std::move(handles));
}

int ChildProcess::read_lines(const LineHandler& on_line) {
  // Anonymous pipes cannot be waited on together: standard error has a reader thread of its own.
  // The handler is never called by both readers at once. A reader whose handler fails closes its
  // own pipe, so the child is not left blocked on it.
  std::mutex handler_mutex;
  LineSplitter out(OutputStream::out, on_line);
  LineSplitter err(OutputStream::err, on_line);
  std::exception_ptr err_failure;
  std::thread err_reader([&] {
    try {
      read_pipe(handles_->err, err, handler_mutex);
    } catch (...) {
      err_failure = std::current_exception();
      CloseHandle(handles_->err);
      handles_->err = nullptr;
    }
  });
  std::exception_ptr out_failure;
  try {
    read_pipe(handles_->out, out, handler_mutex);
  } catch (...) {
    out_failure = std::current_exception();
    CloseHandle(handles_->out);
    handles_->out = nullptr;
  }
  err_reader.join();
  const int code = handles_->reap();
  if (out_failure) std::rethrow_exception(out_failure);
  if (err_failure) std::rethrow_exception(err_failure);
  return code;
}

ChildProcess::~ChildProcess() {
  if (handles_) handles_->reap();
}

#endif  // _WIN32

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;

}  // namespace build
