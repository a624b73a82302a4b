#include "mapfile/output/c_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <string>
#endif

namespace mapfile {

UniqueFile open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return UniqueFile(_wfopen(path.c_str(), wide_mode.c_str()));
#else
  return UniqueFile(std::fopen(path.c_str(), mode));
#endif
}

UniqueFile create_new_file(const std::filesystem::path& path) {
#ifdef _WIN32
  // msvcrt's fopen() has no "x" (exclusive) mode: _O_EXCL does the same at the descriptor level.
  const int descriptor =
      _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  std::FILE* file = _fdopen(descriptor, "wb");
  if (!file) _close(descriptor);
  return UniqueFile(file);
#else
  // "x": exclusive creation. The new file gets the usual permissions (0666 less the umask).
  return UniqueFile(std::fopen(path.c_str(), "wbx"));
#endif
}

}  // namespace mapfile
