/*
 * Writes text files in binary mode and puts in the platform's line ends itself. write_text_file()
 * passes its whole text as a single part to write_text_file_in_parts(), which opens, writes and
 * closes the file and turns an error into a Failure naming the path.
 */
#include "mapfile/xref/intermediate_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "mapfile/output/c_file.h"
#include "mapfile/output/path_text.h"

namespace mapfile {

IntermediateFiles IntermediateFiles::in(const std::filesystem::path& folder) {
  return {folder / "map_file_tmp.txt", folder / "map_file_func.txt", folder / "map_file_parse.txt"};
}

std::mutex& intermediate_files_mutex() {
  static std::mutex mutex;
  return mutex;
}

Status write_text_file_in_parts(const std::filesystem::path& path,
                                const std::function<void(const TextPartWriter&)>& make) {
  auto cannot_write = [&](int err) {
    return Failure{"cannot write " + path_text(path) + ": " + std::generic_category().message(err)};
  };
  UniqueFile file = open_file(path, "wb");
  if (!file) return cannot_write(errno);
  auto put = [&](std::string_view part) {
    return std::fwrite(part.data(), 1, part.size(), file.get()) == part.size();
  };
  bool written = true;
  make([&](std::string_view text) {
    // After a failed write later parts are dropped, so a `make` that ignores the result cannot
    // leave a file with a gap in it.
    if (!written) return false;
    if (native_line_end == "\n") {
      written = put(text);
      return written;
    }
    std::size_t start = 0;
    while (written && start < text.size()) {
      std::size_t lf = text.find('\n', start);
      if (lf == std::string_view::npos) {
        written = put(text.substr(start));
        break;
      }
      written = put(text.substr(start, lf - start)) && put(native_line_end);
      start = lf + 1;
    }
    return written;
  });
  if (!written) return cannot_write(errno ? errno : EIO);
  // Closing flushes what is still buffered, so a full disk may show up only here. release() gives
  // up ownership first, which keeps the file from being closed twice.
  if (std::fclose(file.release()) != 0) return cannot_write(errno ? errno : EIO);
  return ok_status();
}

Status write_text_file(const std::filesystem::path& path, std::string_view text) {
  return write_text_file_in_parts(path, [&](const TextPartWriter& write) { write(text); });
}

}  // namespace mapfile
