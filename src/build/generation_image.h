#pragma once
// The build job: `make` run in a chosen folder of the build tree, its output streamed into the log.

#include <filesystem>
#include <string>
#include <vector>

#include "build/notice.h"

namespace build {

class GenerationImage {
 public:
  // `frame` receives the notice and must outlive the job (the build page lives until the process
  // ends). `dir` is the build folder as the folder dialog returned it. `zipdir` (the build tree)
  // and `toolchain` (the tool's toolchain.mk) serve the Windows build only.
  GenerationImage(NoticeTarget* frame, std::filesystem::path dir, std::filesystem::path zipdir,
                  std::filesystem::path toolchain);

  // The job's body, on its own thread: run_windows() on Windows, run_linux() elsewhere.
  void run();

  // "\n开始编译文件", "编译目录：" with `dir` unchanged, then the system's `make -j4 -C dir` found
  // through PATH, started with an argument list (no shell, so no folder name changes the command).
  void run_linux();

  // "\n开始编译文件", every toolchain.mk of `zipdir` overwritten by `toolchain` (a failure ends the
  // job), the MSYS path of `dir` (none ends the job), "编译目录：" with it, then `bash -c` with a
  // command text in which that path is quoted. Runs wherever bash and make are found, so it is
  // tested away from Windows too.
  void run_windows();

  NoticeTarget* const frame;
  const std::filesystem::path dir;
  const std::filesystem::path zipdir;
  const std::filesystem::path toolchain;

 private:
  // Reads the child's standard output and standard error to their ends, each line decoded,
  // trimmed and written as one console message, then the notice "Info" / "Compile Finished",
  // whatever the exit status. A child that cannot be started ends the job quietly.
  void build_with(const std::vector<std::string>& command);
};

}  // namespace build
