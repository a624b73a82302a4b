#include "build/toolchain_step.h"

#include <system_error>
#include <vector>

namespace build {

namespace fs = std::filesystem;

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
        fs::copy_file(toolchain, entry.path(), fs::copy_options::overwrite_existing, entry_ec);
        if (entry_ec)
          return mapfile::Failure{"cannot overwrite " + entry.path().string() + " with " +
                                  toolchain.string() + ": " + entry_ec.message()};
      }
    }
  }
  return mapfile::ok_status();
}

}  // namespace build
