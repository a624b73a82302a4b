/*
 * Runs the cross-reference analysis of one map file, leaving its intermediate files in a folder
 * and, on request, a JSON copy elsewhere. The steps run in a fixed order: arguments, output
 * folder, analysis, JSON, and last a summary line on stdout. The first step that fails ends the
 * command, so the summary appears only when all went well. Two local helpers print the error and
 * supply the status: 2 for wrong arguments, 1 for later trouble.
 */
#include "cli/xref_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/command_line.h"
#include "mapfile/xref/cross_ref_json.h"
#include "mapfile/output/path_text.h"
#include "mapfile/xref/xref_job.h"

namespace cli {

const char* const xref_usage =
    "Usage: parsetool-cli xref MAPFILE [--out DIR] [--json FILE]\n"
    "\n"
    "Cross-reference analysis of MAPFILE: which archive or object defines each global symbol and\n"
    "which files refer to it. Writes map_file_tmp.txt, map_file_func.txt and map_file_parse.txt\n"
    "(the count table) into DIR, the current folder by default.\n"
    "\n"
    "Options:\n"
    "  --out DIR    folder for the three intermediate files (created when missing)\n"
    "  --json FILE  also write the analysis as UTF-8 JSON to FILE\n"
    "  -h, --help   show this help and exit\n";

namespace {

// Returns the status so that callers can report and leave in one statement. The full usage text
// follows the message.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "parsetool-cli xref: %s\n%s", message.c_str(), xref_usage);
  return 2;
}

int analysis_failed(const std::string& reason) {
  std::fprintf(stderr, "parsetool-cli xref: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int xref_command(int argc, char** argv) {
  std::string map_file, out_dir = ".", json_file;
  // Flags record what was given, since the strings cannot: out_dir starts as "." and an empty
  // argument is still an argument.
  bool have_map = false, have_out = false, have_json = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(xref_usage, stdout);
      return 0;
    }
    if (arg == "--out" || arg == "--json") {
      // The reference lets one branch serve both options while each keeps its own flag. A repeat
      // is tested before the value, so "--out a --out" is reported as given twice.
      bool& seen = arg == "--out" ? have_out : have_json;
      if (seen) return usage_error(std::string(arg) + " given twice");
      if (i + 1 >= argc) return usage_error(std::string(arg) + " needs a value");
      seen = true;
      (arg == "--out" ? out_dir : json_file) = argv[++i];
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-')
      return usage_error("unknown option '" + std::string(arg) + "'");
    if (have_map) return usage_error("one map file only ('" + std::string(arg) + "' is extra)");
    map_file = arg;
    have_map = true;
  }
  if (!have_map) return usage_error("no map file given");

  const std::filesystem::path map_path = mapfile::utf8_path(map_file);
  const std::filesystem::path out = mapfile::utf8_path(out_dir);
  std::error_code ec;
  // Made absolute first: create_directories() cannot make the folders of a drive-relative
  // Windows path such as "C:reports", whose drive has no separator after it.
  const std::filesystem::path absolute = std::filesystem::absolute(out, ec);
  // Skipped when absolute() failed, which keeps that first error in ec for the message. A folder
  // that already exists is no error.
  if (!ec) std::filesystem::create_directories(absolute, ec);
  if (ec) return analysis_failed("cannot create the folder " + out_dir + ": " + ec.message());

  // The map's path is passed in two parts: "build/app.map" becomes "build" and "app.map", and a
  // bare "app.map" has an empty folder part. Count rows are kept only with --json, as nothing else
  // here reads them.
  auto analysis = mapfile::ReadMapFile(nullptr, map_path.parent_path(),
                                       mapfile::path_text(map_path.filename()),
                                       mapfile::IntermediateFiles::in(out))
                      .keep_count_rows(have_json)
                      .notes_to(cli::note)
                      .run();
  if (!analysis) return analysis_failed(analysis.reason());

  if (have_json) {
    // Binary mode stops Windows from turning each LF into CR LF.
    std::ofstream json(mapfile::utf8_path(json_file), std::ios::binary);
    if (json) mapfile::write_cross_ref_json(json, *analysis->data_set, analysis->count_rows);
    // Closing flushes the last buffered bytes, so the test after it also catches a write that
    // fails only then, such as on a full disk. A failed open is caught by the same test.
    json.close();
    if (!json) return analysis_failed("cannot write " + json_file);
  }

  const mapfile::CrossRefDataSet& data = *analysis->data_set;
  std::size_t symbols = 0;
  // Symbols are counted under their defining files: two files with 3 and 2 children give "5
  // symbols defined in 2 files".
  for (const auto& node : data.rootlist1) symbols += node.children.size();
  std::printf("%s: %zu symbols defined in %zu files, named by %zu files; count table in %s\n",
              data.filename.c_str(), symbols, data.rootlist1.size(), data.rootlist2.size(),
              mapfile::path_text(mapfile::IntermediateFiles::in(out).parse).c_str());
  return 0;
}

}  // namespace cli
