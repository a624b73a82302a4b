/*
 * Turns one map file into one HTML page and prints where the page went. overview_command() first
 * reads the whole command line, then passes the map's text through make_overview() and
 * render_overview_html() to write_output_file(); each stage runs only when the one before
 * succeeded. Usage errors return before any file is touched, and later failures are reported
 * through failure().
 */
#include "cli/overview_command.h"

#include <ctime>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "mapfile/output/output_file.h"
#include "mapfile/output/path_text.h"
#include "mapfile/overview/overview.h"
#include "mapfile/overview/overview_html.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/report/report_files.h"

namespace cli {
namespace {

// The local time as "2024-05-01 14:03".
std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of localtime_r()
  // below.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // The format gives 16 characters for a four-digit year, so 32 leaves room for the terminating
  // null.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

const char* const overview_usage =
    "Usage: parsetool-cli overview MAPFILE [--out FILE.html]\n"
    "\n"
    "Writes one self-contained HTML file (default: <stem>.overview.html in the current folder):\n"
    "how full each memory region is, and a treemap per region of its archives, object files,\n"
    "members and symbols. Hover a cell for its name, bytes and share; click to zoom in, Backspace\n"
    "or the path above the treemap to zoom out. It opens offline in any browser. Prints the\n"
    "file's path.\n"
    "\n"
    "  --out FILE.html   where to write the file\n";

int overview_command(int argc, char** argv) {
  std::optional<std::string> map_file, out_file;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return print(overview_usage);
    } else if (arg == "--out") {
      // An empty name is refused like a missing one, before it can become an empty output path.
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty())
        return usage_error("overview", "--out needs a file name");
      // Stepping i here keeps the loop from taking the file name for the map file.
      out_file = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // The length test lets a lone "-" through, which is then taken as a file name.
      return usage_error("overview", "unknown option '" + std::string(arg) + "'");
    } else if (map_file) {
      return usage_error("overview", "one map file only ('" + std::string(arg) + "' is a second)");
    } else {
      map_file = std::string(arg);
    }
  }
  if (!map_file) return usage_error("overview", "no map file given");

  const std::filesystem::path map_path = mapfile::utf8_path(*map_file);
  const std::string map_name = mapfile::path_text(map_path.filename());
  // The default is a bare file name, so it lands in the current folder and not beside the map:
  // "maps/fw.v2.map" gives "fw.v2.overview.html".
  const std::filesystem::path out =
      out_file ? mapfile::utf8_path(*out_file)
               : mapfile::utf8_path(mapfile::file_stem(map_name) + ".overview.html");
  // The block covers reading, analysis, rendering and writing, so running out of memory in one of
  // them ends in a one-line reason and not in an uncaught exception.
  try {
    auto text = mapfile::read_map_text(map_path, note);
    if (!text) return failure(text.reason());
    auto overview = mapfile::make_overview(*text, map_path);
    if (!overview) return failure(overview.reason());
    const std::string html = mapfile::render_overview_html(*overview, map_name, local_time_now());
    if (auto written = mapfile::write_output_file(out, html); !written)
      return failure(written.reason());
    // Printed last, so a path on stdout means that the file has been written.
    return print(mapfile::path_text(out) + "\n");
  } catch (const std::bad_alloc&) {
    return failure("not enough memory for the overview of " + *map_file);
  }
}

}  // namespace cli
