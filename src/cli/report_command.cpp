/*
 * Runs the memory usage report for one map file and prints it in the format asked for.
 * report_command() collects the command line into Options, makes sure the output folder exists and
 * then hands everything to a ParseMapFile job, which writes the three files whatever --format
 * says. The job expects a page to talk to and gets the do-nothing NoPage; its outcome comes back
 * as a Result instead. Only after the job succeeds is the text, CSV, JSON or HTML printed.
 */
#include "cli/report_command.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/command_line.h"
#include "mapfile/report/page_templates.h"
#include "mapfile/output/path_text.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_job.h"
#include "mapfile/report/report_json.h"

namespace cli {
namespace {

// The command line has no page: the report is printed instead, after the files are written.
class NoPage final : public mapfile::ReportPage {
 public:
  void show_html(std::string) override {}
  void set_sort_keys(std::vector<std::string>) override {}
  void select_sort_key(std::string) override {}
  void select_first_sort_key() override {}
  void show_failure(std::string) override {}  // the command prints the reason the job returns
};

// The cli:: is needed: inside this unnamed namespace the one-argument function hides the
// two-argument one it calls.
int usage_error(const std::string& what) { return cli::usage_error("report", what); }

// The initial values are the defaults that report_usage promises, so a change here needs the same
// change in that text.
struct Options {
  std::string map_file;
  mapfile::ReportKind kind = mapfile::ReportKind::afile;
  std::string sort_key = "module";
  std::filesystem::path out_dir = ".";
  Format format = Format::txt;
};

}  // namespace

const char* const report_usage =
    "Usage: parsetool-cli report MAPFILE [--kind afile|ofile] [--sort KEY] [--out DIR]\n"
    "                            [--format txt|csv|json|html]\n"
    "\n"
    "Writes the memory usage report of MAPFILE as <stem>.csv, <stem>.html and <stem>.txt into DIR\n"
    "(default: the current folder, created if missing) and prints it (as text by default).\n"
    "\n"
    "  --kind afile   one row per archive or object file linked on its own, plus *fill* (default)\n"
    "  --kind ofile   one row per object file, archive members one by one\n"
    "  --sort KEY     sort by \"module\" (default) or by a memory region's name, largest first\n"
    "  --out DIR      folder for the three files\n"
    "  --format F     what to print: txt (the .txt file), csv (the .csv file), json (regions with\n"
    "                 their limits, rows with labels and values, totals) or html (the .html file)\n";

int report_command(int argc, char** argv) {
  Options options;
  std::optional<std::string> map_file;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the argument after the current option and steps i past it, which is why it captures by
    // reference. It returns nothing when the option is last. Whatever follows is taken as the
    // value, even when it starts with a dash: "--sort --kind" asks for the sort key "--kind".
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(report_usage, stdout);
      return 0;
    } else if (arg == "--kind") {
      auto kind = value();
      if (!kind) return usage_error("--kind needs a value: afile or ofile");
      if (*kind == "afile")
        options.kind = mapfile::ReportKind::afile;
      else if (*kind == "ofile")
        options.kind = mapfile::ReportKind::ofile;
      else
        return usage_error("unknown kind '" + *kind + "': use afile or ofile");
    } else if (arg == "--sort") {
      auto key = value();
      if (!key) return usage_error("--sort needs a key: module or a memory region's name");
      // The key cannot be checked yet, as the region names are known only once the map is read;
      // the job refuses an unknown one.
      options.sort_key = *key;
    } else if (arg == "--out") {
      auto dir = value();
      if (!dir || dir->empty()) return usage_error("--out needs a folder");
      options.out_dir = mapfile::utf8_path(*dir);
    } else if (arg == "--format") {
      auto name = value();
      // A missing value and an unknown name both end up as nullopt and share one message.
      auto format = name ? parse_format(*name, true) : std::nullopt;
      if (!format) return usage_error("--format needs one of txt, csv, json, html");
      options.format = *format;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Comes after the known options, so only unmatched ones get here; a lone "-" passes as a
      // file name.
      return usage_error("unknown option '" + std::string(arg) + "'");
    } else if (map_file) {
      return usage_error("one map file only ('" + std::string(arg) + "' is a second)");
    } else {
      map_file = std::string(arg);
    }
  }
  if (!map_file) return usage_error("no map file given");

  std::error_code ec;
  // Reached only once the whole command line is accepted, so a usage error creates no folder. The
  // error_code overloads report trouble through ec and do not throw.
  if (!std::filesystem::is_directory(options.out_dir, ec)) {
    // Made absolute first: create_directories() cannot make the folders of a drive-relative
    // Windows path such as "C:reports", whose drive has no separator after it.
    const std::filesystem::path absolute = std::filesystem::absolute(options.out_dir, ec);
    // Skipped when absolute() failed, so that ec still holds that first error for the message
    // below.
    if (!ec) std::filesystem::create_directories(absolute, ec);
    if (ec) {
      std::fprintf(stderr, "parsetool-cli: cannot create %s: %s\n",
                   mapfile::path_text(options.out_dir).c_str(), ec.message().c_str());
      return 1;
    }
  }

  const std::filesystem::path path = mapfile::utf8_path(*map_file);
  // The job takes the folder and the file name apart; for a plain "arm_en.map" the folder is an
  // empty string.
  mapfile::ParseMapFile job(std::make_shared<NoPage>(), mapfile::path_text(path.parent_path()),
                            mapfile::path_text(path.filename()), options.kind, options.out_dir,
                            options.sort_key);
  // Set before run(), or remarks made while the map is read, such as the one about GB18030 text,
  // would have nowhere to go.
  job.notes_to(note);
  // The optional lets the result be built inside the try block and still be used after it.
  std::optional<mapfile::Result<mapfile::ReportOutput>> output;
  try {
    output.emplace(job.run());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "parsetool-cli: not enough memory for the report of %s\n",
                 map_file->c_str());
    return 1;
  }
  // One star reaches the Result, which is false on failure; the second star below reaches the
  // report itself.
  if (!*output) return failure(output->reason());

  const mapfile::ReportOutput& report = **output;
  switch (options.format) {
    // The text comes ready from the job, while the other three formats are rendered again from the
    // same table, so they agree with it in rows and order.
    case Format::txt: return print(report.text);
    case Format::csv: return print(mapfile::render_csv(report.table));
    case Format::json: return print(mapfile::render_json(report.table, options.kind));
    case Format::html: return print(mapfile::report_page(report.table));
  }
  // All four formats return above; this line is left for a value outside the enumeration.
  return exit_failed;
}

}  // namespace cli
