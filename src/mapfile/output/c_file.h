#pragma once
// C library files opened by path, whatever characters the path holds. On Windows the narrow
// fopen() takes names in the ANSI code page, where most Chinese and many accented folder names
// cannot be written: the wide-character calls are used there.

#include <cstdio>
#include <filesystem>
#include <memory>

namespace mapfile {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, CloseFile>;

// fopen() with `mode` ("rb", "wb", ...). Null on failure, with errno set.
UniqueFile open_file(const std::filesystem::path& path, const char* mode);

// Creates `path` for binary writing, failing (errno EEXIST) when anything exists there already, so
// that an existing file is never touched. Null on failure, with errno set.
UniqueFile create_new_file(const std::filesystem::path& path);

}  // namespace mapfile
