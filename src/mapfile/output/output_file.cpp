#include "mapfile/output/output_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>
#include <thread>

#include "mapfile/output/c_file.h"
#include "mapfile/output/path_text.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace mapfile {
namespace {

Failure cannot_write(const std::filesystem::path& path, int err) {
  return Failure{"cannot write " + path_text(path) + ": " + std::generic_category().message(err)};
}

// A name for the temporary file beside `path` that no other writer in this or another process
// picks: the process id, a counter and a random number. Creation is exclusive all the same.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
#ifdef _WIN32
  const unsigned long pid = static_cast<unsigned long>(::_getpid());
#else
  const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
  // Not derived from the file's own name, which may already be as long as a name can be.
  std::string name = ".parsetool-" + std::to_string(pid) + "-" + std::to_string(counter++) + "-" +
                     std::to_string(random() % 1000000) + ".tmp";
  return path.parent_path() / name;
}

// Windows refuses to replace a file that another program holds open. Virus scanners, search
// indexers and previews hold a file for a few milliseconds: the rename is tried again for about
// half a second before the job gives up (a spreadsheet that keeps the file open for good).
std::error_code rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
#ifdef _WIN32
  for (int wait_ms = 1; error && error != std::errc::no_such_file_or_directory && wait_ms <= 256;
       wait_ms *= 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    error.clear();
    std::filesystem::rename(from, to, error);
  }
#endif
  return error;
}

}  // namespace

std::string with_line_ends(std::string_view text, std::string_view line_end) {
  if (line_end == "\n") return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n')
      out += line_end;
    else
      out += c;
  }
  return out;
}

Status write_output_file(const std::filesystem::path& path, std::string_view content) {
  // A file that nobody may write is one the user protects (a report kept for comparison, say).
  // Renaming over it would replace it all the same, since a rename asks only the folder, so it is
  // refused here; Windows refuses it by itself.
  std::error_code status_error;
  const auto existing = std::filesystem::status(path, status_error);
  constexpr auto any_write = std::filesystem::perms::owner_write |
                             std::filesystem::perms::group_write |
                             std::filesystem::perms::others_write;
  if (!status_error && std::filesystem::is_regular_file(existing) &&
      (existing.permissions() & any_write) == std::filesystem::perms::none)
    return Failure{"cannot write " + path_text(path) + ": the file is read-only"};

  const std::string data = with_line_ends(content);

  std::filesystem::path temporary;
  UniqueFile file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temporary = temporary_beside(path);
    // Exclusive creation, so an existing file of that name is never touched. The new file gets
    // the usual permissions, like a file written in place.
    file = create_new_file(temporary);
    if (!file && errno != EEXIST) return cannot_write(path, errno);
  }
  if (!file) return cannot_write(path, EEXIST);

  std::error_code ignored;
  const bool written = std::fwrite(data.data(), 1, data.size(), file.get()) == data.size();
  int err = written ? 0 : errno;
  if (std::fclose(file.release()) != 0 && written) err = errno ? errno : EIO;
  if (!written || err != 0) {
    std::filesystem::remove(temporary, ignored);
    return cannot_write(path, err ? err : EIO);
  }

  const std::error_code renamed = rename_over(temporary, path);
  if (renamed) {
    std::filesystem::remove(temporary, ignored);
    return Failure{"cannot write " + path_text(path) + ": " + renamed.message()};
  }
  return ok_status();
}

}  // namespace mapfile
