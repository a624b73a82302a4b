#include "mapfile/report/report_files.h"

namespace mapfile {

std::string file_stem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::string(file_name);
  if (file_name.substr(0, dot).find_first_not_of('.') == std::string_view::npos)
    return std::string(file_name);
  return std::string(file_name.substr(0, dot));
}

ReportFiles report_files(const std::filesystem::path& out_dir, std::string_view map_file_name) {
  // The name is UTF-8 text; the path is built from it as UTF-8 on every platform.
  const std::string stem = file_stem(map_file_name);
  auto in_out_dir = [&](std::string_view extension) {
    std::u8string name(stem.begin(), stem.end());
    name.append(extension.begin(), extension.end());
    return out_dir / std::filesystem::path(name);
  };
  return {in_out_dir(".csv"), in_out_dir(".html"), in_out_dir(".txt")};
}

std::mutex& report_files_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace mapfile
