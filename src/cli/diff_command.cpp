/*
 * Reads two maps into reports of the same kind, compares them and prints the difference in the
 * chosen format. The arguments are parsed completely first, and the order of the two file names
 * decides which is old and which is new. Nothing goes to standard output until both maps have been
 * read and the whole text is rendered, so a map that cannot be read leaves no partial diff behind.
 */
#include "cli/diff_command.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "mapfile/report/map_usage.h"
#include "mapfile/output/path_text.h"
#include "mapfile/compare/report_diff.h"
#include "mapfile/compare/report_diff_csv.h"
#include "mapfile/compare/report_diff_json.h"
#include "mapfile/compare/report_diff_text.h"

namespace cli {

const char* const diff_usage =
    "Usage: parsetool-cli diff OLD.map NEW.map [--kind afile|ofile] [--format txt|csv|json]\n"
    "\n"
    "Compares the memory usage of two map files, for instance of a build before and after a\n"
    "change: for every archive (or object file) and memory region the bytes used in OLD and in\n"
    "NEW and the change, largest change first, rows of one map only marked added or removed;\n"
    "then per region the total used in each map and its share of the region's length. Regions of\n"
    "one map only are listed too.\n"
    "\n"
    "  --kind afile   one row per archive or object file linked on its own, plus *fill* (default)\n"
    "  --kind ofile   one row per object file, archive members one by one\n"
    "  --format F     txt (aligned columns, default), csv, or json (every value an object\n"
    "                 {\"old\": N, \"new\": N, \"change\": N} under its region's name)\n";

int diff_command(int argc, char** argv) {
  std::vector<std::string> maps;
  mapfile::ReportKind kind = mapfile::ReportKind::afile;
  Format format = Format::txt;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Null when the option is the last argument. Each option that takes a value tests this before
    // using it, and skips the value with its own ++i once it is accepted.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") {
      return print(diff_usage);
    } else if (arg == "--kind") {
      if (value && std::string_view(value) == "afile")
        kind = mapfile::ReportKind::afile;
      else if (value && std::string_view(value) == "ofile")
        kind = mapfile::ReportKind::ofile;
      else
        return usage_error("diff", "--kind needs afile or ofile");
      ++i;
    } else if (arg == "--format") {
      // With html_too false, "html" is refused like an unknown name, so `format` is never
      // Format::html below.
      auto parsed = value ? parse_format(value, false) : std::nullopt;
      if (!parsed) return usage_error("diff", "--format needs one of txt, csv, json");
      format = *parsed;
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("diff", "unknown option '" + std::string(arg) + "'");
    } else if (maps.size() == 2) {
      // Reported at the third name, so `maps` never holds more than two; the test after the loop
      // then catches too few.
      return usage_error("diff", "two map files only ('" + std::string(arg) + "' is a third)");
    } else {
      maps.emplace_back(arg);
    }
  }
  if (maps.size() != 2) return usage_error("diff", "give two map files: the old and the new one");

  try {
    // The old map is read first: when both are unreadable, the message is about the old one and
    // the new one is not tried.
    auto old_report = mapfile::read_map_report(mapfile::utf8_path(maps[0]), kind, note);
    if (!old_report) return failure(old_report.reason());
    auto new_report = mapfile::read_map_report(mapfile::utf8_path(maps[1]), kind, note);
    if (!new_report) return failure(new_report.reason());
    // `kind` must be the one both reports were read with, or the rows would not stand for the same
    // things.
    const mapfile::ReportDiff diff = mapfile::diff_reports(*old_report, *new_report, kind);
    switch (format) {
      case Format::csv:
        return print(mapfile::render_diff_csv(diff));
      case Format::json:
        return print(mapfile::render_diff_json(diff));
      // This is txt, the one format left that parse_format can give here.
      default:
        return print(mapfile::render_diff_text(diff));
    }
  } catch (const std::bad_alloc&) {
    return failure("not enough memory to compare " + maps[0] + " with " + maps[1]);
  }
}

}  // namespace cli
