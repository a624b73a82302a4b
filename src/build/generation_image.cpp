/*
 * Runs `make` on one folder as a child process and streams its output into the console log. run()
 * picks the platform's road; both roads announce the folder and hand an argument list to
 * build_with(), which returns only after the child's output has ended and the notice is sent. A
 * road that returns early sends no notice.
 */
#include "build/generation_image.h"

#include <string>
#include <utility>
#include <vector>

#include "build/child_process.h"
#include "build/msys_command.h"
#include "build/output_text.h"
#include "build/toolchain_step.h"
#include "mapfile/output/console.h"

namespace build {

namespace {

// u8string() gives UTF-8 on every platform, but as char8_t text, which has to be copied to become
// a std::string.
std::string text_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

GenerationImage::GenerationImage(NoticeTarget* frame, std::filesystem::path dir,
                                 std::filesystem::path zipdir, std::filesystem::path toolchain)
    : frame(frame),
      dir(std::move(dir)),
      zipdir(std::move(zipdir)),
      toolchain(std::move(toolchain)) {}

void GenerationImage::run() {
#ifdef _WIN32
  run_windows();
#else
  run_linux();
#endif
}

void GenerationImage::run_linux() {
  mapfile::console_message("\n开始编译文件");
  mapfile::console_message("编译目录：" + text_of(dir));
  build_with({"make", "-j4", "-C", dir.string()});
}

void GenerationImage::run_windows() {
  mapfile::console_message("\n开始编译文件");
  // Comes before the folder is checked, so a folder outside the tree ends the job with the
  // toolchain files already rewritten.
  if (!overwrite_toolchain_files(zipdir, toolchain)) return;
  const auto msys_folder = msys_path(text_of(dir));
  if (!msys_folder) return;
  mapfile::console_message("编译目录：" + *msys_folder);
  build_with(bash_make_arguments(*msys_folder));
}

void GenerationImage::build_with(const std::vector<std::string>& command) {
  auto child = ChildProcess::start(command);
  if (!child) return;
  // Standard error carries the compiler's errors: it goes to the log like standard output.
  child->read_lines([](OutputStream, std::string_view line) {
    mapfile::console_message(output_line_text(line));
  });
  frame->OnMessage("Info", "Compile Finished");
}

}  // namespace build
