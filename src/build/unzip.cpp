/*
 * Extracts the members of an archive one after another and sends the notice only when the loop
 * reaches its end; each failure returns early.
 */
#include "build/unzip.h"

#include <utility>

#include "build/zip_archive.h"
#include "mapfile/output/console.h"

namespace build {

Unzip::Unzip(NoticeTarget* frame, std::string filename, std::filesystem::path filepath,
             std::filesystem::path zipdir)
    : frame(frame),
      filename(std::move(filename)),
      filepath(std::move(filepath)),
      zipdir(std::move(zipdir)) {}

void Unzip::run() {
  auto archive = ZipArchive::open(filepath);
  if (!archive) return;
  mapfile::console_message("\n开始解压文件");
  for (std::uint64_t index = 0; index < archive->size(); ++index) {
    auto name = archive->name(index);
    if (!name) return;
    // Written before the extraction, so after a failure the last line names the member that
    // stopped the job.
    mapfile::console_message("extracting " + *name);
    if (!archive->extract(index, zipdir)) return;
  }
  frame->OnMessage("Info", "Unzip Finished");
}

}  // namespace build
