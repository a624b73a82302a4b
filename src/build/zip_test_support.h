#pragma once
// For tests that need real ZIP archives: written with libzip's own writer, member by member, with
// the name stored exactly as given.

#include <zip.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace build::testing {

struct ZipMember {
  std::string name = {};  // stored as given: a trailing "/" makes a folder entry
  std::string data = {};
  // How the name is stored: ZIP_FL_ENC_UTF_8 sets the member's UTF-8 flag (for a non-ASCII
  // name), ZIP_FL_ENC_CP437 stores the bytes unflagged.
  zip_flags_t name_encoding = ZIP_FL_ENC_UTF_8;
  zip_int32_t method = ZIP_CM_STORE;
  std::optional<zip_uint32_t> unix_mode = {};  // file type and permission bits, as st_mode
  const char* password = nullptr;              // encrypts the member (traditional PKWARE)
};

// Writes the archive; false (with the reason in `error`) when libzip refuses.
inline bool write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members,
                      std::string* error = nullptr) {
  int code = 0;
  // libzip takes the file name as UTF-8 on Windows and as the native bytes elsewhere.
  const std::u8string name = path.u8string();
  zip_t* archive = zip_open(reinterpret_cast<const char*>(name.c_str()), ZIP_CREATE | ZIP_TRUNCATE,
                            &code);
  if (!archive) {
    if (error) *error = "cannot create " + std::string(name.begin(), name.end());
    return false;
  }
  const auto fail = [&] {
    if (error) *error = zip_strerror(archive);
    zip_discard(archive);
    return false;
  };
  for (const ZipMember& member : members) {
    zip_source_t* source = zip_source_buffer(archive, member.data.data(), member.data.size(), 0);
    if (!source) return fail();
    const zip_int64_t index =
        zip_file_add(archive, member.name.c_str(), source, member.name_encoding);
    if (index < 0) {
      zip_source_free(source);
      return fail();
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, member.method, 0) < 0) return fail();
    if (member.unix_mode && zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                                             *member.unix_mode << 16) < 0)
      return fail();
    if (member.password &&
        zip_file_set_encryption(archive, i, ZIP_EM_TRAD_PKWARE, member.password) < 0)
      return fail();
  }
  if (zip_close(archive) < 0) return fail();
  return true;
}

}  // namespace build::testing
