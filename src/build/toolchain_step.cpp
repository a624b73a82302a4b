#include "build/toolchain_step.h"

#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "mapfile/output/path_text.h"

namespace build {

namespace fs = std::filesystem;

namespace {

// Replaces `to` with a copy of `from`: content and permission bits (on Windows, the attributes:
// read-only among them).
void copy_over(const fs::path& from, const fs::path& to, std::error_code& ec) {
#ifdef _WIN32
  // libstdc++'s copy_file takes two files on one drive for the same file (Windows reports no
  // inode numbers) and refuses to overwrite: the system's own copy does it.
  if (CopyFileW(from.c_str(), to.c_str(), FALSE))
    ec.clear();
  else
    ec.assign(static_cast<int>(GetLastError()), std::system_category());
#else
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
#endif
}

}  // namespace

mapfile::Status overwrite_toolchain_files(const fs::path& root, const fs::path& toolchain) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return mapfile::ok_status();

  std::vector<fs::path> folders{root};  // still to visit
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    // A folder that cannot be read, or stops being readable, is passed over.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      std::error_code entry_ec;
      if (entry.is_directory(entry_ec) && !entry.is_symlink(entry_ec)) {
        folders.push_back(entry.path());
      } else if (entry.path().filename() == "toolchain.mk" && entry.is_regular_file(entry_ec)) {
        copy_over(toolchain, entry.path(), entry_ec);
        if (entry_ec)
          return mapfile::Failure{"cannot overwrite " + mapfile::path_text(entry.path()) +
                                  " with " + mapfile::path_text(toolchain) + ": " +
                                  entry_ec.message()};
      }
    }
  }
  return mapfile::ok_status();
}

}  // namespace build
