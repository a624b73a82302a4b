#pragma once
// A ZIP archive opened for reading, and the extraction of its members into a folder. No wxWidgets
// here.
//
// An archive belongs to one thread at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "mapfile/result.h"

namespace build {

class ZipArchive {
 public:
  // Opens `path` read-only. Fails when the file cannot be opened or is no ZIP archive.
  static mapfile::Result<ZipArchive> open(const std::filesystem::path& path);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) = delete;
  ~ZipArchive();

  // Number of members, in the order of the central directory.
  std::uint64_t size() const;

  // The member's name as the archive stores it, decoded as the ZIP format prescribes: UTF-8 when
  // the member's UTF-8 flag is set (or it carries a Unicode path field), otherwise code page 437.
  mapfile::Result<std::string> name(std::uint64_t index) const;

  // Extracts the member into `folder` at member_relative_path() of its name, creating the folders
  // on the way. A folder entry (a name that ends with a separator) becomes a folder. A file is
  // streamed into a temporary file beside its target and then renamed over it, so an existing file
  // of that path is replaced whole, and is left as it was when the member cannot be extracted.
  // Extracted files get the current time and default permissions: the times and permission bits
  // stored in the archive are not applied, and links are extracted as plain files. Fails on
  // damaged data, an unsupported compression method, an encrypted member, or a path that cannot
  // be written.
  mapfile::Status extract(std::uint64_t index, const std::filesystem::path& folder) const;

 private:
  struct Handle;
  explicit ZipArchive(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace build
