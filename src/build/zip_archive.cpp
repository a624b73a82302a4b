#include "build/zip_archive.h"

#include <zip.h>

#include <atomic>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>

#include "build/member_path.h"

namespace build {

namespace fs = std::filesystem;

struct ZipArchive::Handle {
  zip_t* archive = nullptr;
  ~Handle() {
    if (archive) zip_discard(archive);  // read-only: nothing to write back
  }
};

namespace {

// libzip takes file names as UTF-8 on Windows and as the native bytes elsewhere.
std::string libzip_file_name(const fs::path& path) {
#ifdef _WIN32
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
#else
  return path.native();
#endif
}

fs::path path_from_utf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string text_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A name for a temporary file that no other extraction, in this process or another, uses at the
// same time. It starts with a dot and ends in ".part", and is short whatever the member's name.
std::string temporary_name() {
  static const unsigned process_token = std::random_device{}();
  static std::atomic<unsigned long long> counter{0};
  return ".parsetool-" + std::to_string(process_token) + "-" + std::to_string(++counter) + ".part";
}

class MemberReader {
 public:
  explicit MemberReader(zip_file_t* file) : file_(file) {}
  ~MemberReader() {
    if (file_) zip_fclose(file_);
  }
  MemberReader(const MemberReader&) = delete;
  MemberReader& operator=(const MemberReader&) = delete;
  zip_file_t* get() const { return file_; }

 private:
  zip_file_t* file_;
};

// Streams the member into `temporary`; on failure the reason, with `temporary` left to the caller.
mapfile::Status copy_member(zip_file_t* member, const fs::path& temporary,
                            const std::string& name) {
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) return mapfile::Failure{"cannot write " + text_of(temporary)};
  static constexpr std::size_t chunk = 64 * 1024;
  auto buffer = std::make_unique<char[]>(chunk);
  for (;;) {
    // The data's checksum is checked when the end is read: a damaged member fails here.
    const zip_int64_t got = zip_fread(member, buffer.get(), chunk);
    if (got < 0)
      return mapfile::Failure{"cannot extract " + name + ": " + zip_file_strerror(member)};
    if (got == 0) break;
    out.write(buffer.get(), static_cast<std::streamsize>(got));
    if (!out) return mapfile::Failure{"cannot write " + text_of(temporary)};
  }
  out.close();
  if (!out) return mapfile::Failure{"cannot write " + text_of(temporary)};
  return mapfile::ok_status();
}

}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

mapfile::Result<ZipArchive> ZipArchive::open(const fs::path& path) {
  int code = 0;
  zip_t* archive = zip_open(libzip_file_name(path).c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string reason = "cannot open " + text_of(path) + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return mapfile::Failure{std::move(reason)};
  }
  auto handle = std::make_unique<Handle>();
  handle->archive = archive;
  return ZipArchive(std::move(handle));
}

std::uint64_t ZipArchive::size() const {
  const zip_int64_t entries = zip_get_num_entries(handle_->archive, 0);
  return entries < 0 ? 0 : static_cast<std::uint64_t>(entries);
}

mapfile::Result<std::string> ZipArchive::name(std::uint64_t index) const {
  // ENC_STRICT is libzip's reading of the format's rule: names flagged as UTF-8 as they are,
  // every other name converted from code page 437, even when its bytes happen to be valid UTF-8.
  const char* name = zip_get_name(handle_->archive, index, ZIP_FL_ENC_STRICT);
  if (!name)
    return mapfile::Failure{"cannot read the name of member " + std::to_string(index) + ": " +
                            zip_strerror(handle_->archive)};
  return std::string(name);
}

mapfile::Status ZipArchive::extract(std::uint64_t index, const fs::path& folder) const {
  auto stored = name(index);
  if (!stored) return stored.failure();
  const std::string& name = *stored;
  const std::string relative = member_relative_path(name);
  const fs::path target = relative.empty() ? folder : folder / path_from_utf8(relative);

  std::error_code ec;
  if (is_folder_member(name)) {
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec))
      return mapfile::Failure{"cannot create the folder " + text_of(target)};
    return mapfile::ok_status();
  }
  if (relative.empty()) return mapfile::Failure{"member " + name + " has no file name"};

  MemberReader member(zip_fopen_index(handle_->archive, index, 0));
  if (!member.get())
    return mapfile::Failure{"cannot extract " + name + ": " + zip_strerror(handle_->archive)};

  const fs::path parent = target.parent_path();
  fs::create_directories(parent, ec);
  if (!fs::is_directory(parent, ec))
    return mapfile::Failure{"cannot create the folder " + text_of(parent)};

  const fs::path temporary = parent / temporary_name();
  if (auto copied = copy_member(member.get(), temporary, name); !copied) {
    fs::remove(temporary, ec);
    return copied;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return mapfile::Failure{"cannot write " + text_of(target) + ": " + ec.message()};
  }
  return mapfile::ok_status();
}

}  // namespace build
