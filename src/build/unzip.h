#pragma once
// The extraction job: an SDK archive extracted into the build tree.

#include <filesystem>
#include <string>

#include "build/notice.h"

namespace build {

class Unzip {
 public:
  // `frame` receives the notice and must outlive the job (the build page lives until the process
  // ends). `filepath` is the archive's folder joined with `filename`; `zipdir` the build tree.
  Unzip(NoticeTarget* frame, std::string filename, std::filesystem::path filepath,
        std::filesystem::path zipdir);

  // The job's body, on its own thread. Opens the archive (a missing file or no ZIP archive ends
  // the job before its first message), writes "\n开始解压文件", then for each member in the order
  // of the central directory "extracting " and its name and extracts it into `zipdir`; ends with
  // the notice "Info" / "Unzip Finished". A member that cannot be extracted ends the job right
  // after its "extracting " line, quietly: the members before it stay extracted.
  void run();

  NoticeTarget* const frame;
  const std::string filename;  // UTF-8
  const std::filesystem::path filepath;
  const std::filesystem::path zipdir;
};

}  // namespace build
