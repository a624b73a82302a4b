/*
 * Turns a map file and the budgets on the command line into a table and an exit status. All
 * arguments are parsed before the map is opened, so a malformed one ends the run without reading
 * it. The report and the budgets then meet in check_budgets; its result goes to standard output,
 * and the regions over budget are named on standard error.
 */
#include "cli/check_command.h"

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "mapfile/report/map_usage.h"
#include "mapfile/output/path_text.h"
#include "mapfile/compare/region_budget.h"

namespace cli {

const char* const check_usage =
    "Usage: parsetool-cli check MAPFILE [--budget REGION=VALUE]...\n"
    "\n"
    "Prints one line per memory region of MAPFILE: the bytes used (fill gaps included), the\n"
    "region's length, the share used and the budget. Exit status 1 when a region uses more than\n"
    "its budget, 0 when none does, 2 for a usage error such as an unknown region name.\n"
    "\n"
    "  --budget REGION=VALUE  VALUE in bytes (12345, 48K, 1M; K = 1024) or as a share of the\n"
    "                         region's length (90%, 92.5%); repeat for more regions\n";

int check_command(int argc, char** argv) {
  std::string map_file;
  std::vector<mapfile::RegionBudget> budgets;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return print(check_usage);
    } else if (arg == "--budget") {
      if (i + 1 >= argc) return usage_error("check", "--budget needs REGION=VALUE, e.g. FLASH=48K");
      auto budget = mapfile::parse_region_budget(argv[++i]);
      if (!budget) return usage_error("check", budget.reason());
      // A region given twice is kept twice here; parse_region_budget sees one argument at a time
      // and cannot notice it.
      budgets.push_back(std::move(budget).value());
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to count as an option and is taken as the map file's name.
      return usage_error("check", "unknown option '" + std::string(arg) + "'");
    } else if (!map_file.empty()) {
      return usage_error("check", "one map file only ('" + std::string(arg) + "' is a second)");
    } else {
      map_file = arg;
    }
  }
  if (map_file.empty()) return usage_error("check", "no map file given");

  try {
    auto report =
        mapfile::read_map_report(mapfile::utf8_path(map_file), mapfile::ReportKind::afile, note);
    if (!report) return failure(report.reason());
    auto checks = mapfile::check_budgets(*report, budgets);
    // Still a usage error, though the map has been read: which region names exist is known only
    // from the report.
    if (!checks) return usage_error("check", checks.reason());

    // The table comes before the verdict, so it is shown for a failed check too; if it cannot be
    // written, that status is returned and standard error gets no summary.
    if (int printed = print(mapfile::render_checks(*checks)); printed != exit_done) return printed;
    std::string over;
    for (const mapfile::RegionCheck& check : *checks)
      if (check.over())
        over += (over.empty() ? "" : ", ") + check.region + " by " +
                std::to_string(check.used - check.allowed) + " bytes";
    if (over.empty()) return exit_done;
    std::fprintf(stderr, "parsetool-cli check: over budget: %s\n", over.c_str());
    return exit_failed;
  } catch (const std::bad_alloc&) {
    return failure("not enough memory to check " + map_file);
  }
}

}  // namespace cli
