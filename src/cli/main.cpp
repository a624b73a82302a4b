// parsetool-cli: the map file analyses without a window.

#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/check_command.h"
#include "cli/diff_command.h"
#include "cli/overview_command.h"
#include "cli/report_command.h"
#include "cli/symbols_command.h"
#include "cli/utf8_arguments.h"
#include "cli/why_command.h"
#include "cli/xref_command.h"

namespace {

// The synopsis lines repeat by hand what each command's own usage text says, such as report_usage
// and overview_usage, so an option added to a command has to be added here as well. A new command
// needs its synopsis and summary here and its own comparison in main(), as nothing ties the two
// together.
constexpr const char* usage =
    "Usage: parsetool-cli [--help | --version]\n"
    "       parsetool-cli report MAPFILE [--kind afile|ofile] [--sort KEY] [--out DIR]\n"
    "                            [--format txt|csv|json|html]\n"
    "       parsetool-cli diff OLD.map NEW.map [--kind afile|ofile] [--format txt|csv|json]\n"
    "       parsetool-cli check MAPFILE [--budget REGION=VALUE]...\n"
    "       parsetool-cli why MAPFILE NAME [--full-paths]\n"
    "       parsetool-cli xref MAPFILE [--out DIR] [--json FILE]\n"
    "       parsetool-cli overview MAPFILE [--out FILE.html]\n"
    "       parsetool-cli symbols MAPFILE [--region NAME] [--top N] [--format txt|csv|json]\n"
    "\n"
    "Reads GNU ld map files (-Wl,-Map=app.map -Wl,--cref) and reports what fills each memory\n"
    "region and where every global symbol is defined.\n"
    "\n"
    "Commands:\n"
    "  report         memory usage per archive or object file (report --help for more)\n"
    "  diff           how two map files differ in the memory each archive or object file uses\n"
    "  check          each memory region against its budget; exit status 1 when one is over\n"
    "  why            why an archive member was linked: who needed it, down to the command line\n"
    "  xref           where each global symbol is defined and who refers to it (xref --help)\n"
    "  overview       one HTML file: how full each region is and a treemap of what fills it\n"
    "  symbols        the largest symbols, with module, region, address and size\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // From here on argv is the array that arguments hands out. The object is a local of main(), so
  // it outlives each command that is given a pointer into that array.
  cli::Utf8Arguments arguments(argc, argv);
  argc = arguments.argc();
  argv = arguments.argv();
  // A call without a command is a usage error: the help goes to stderr with status 2, while --help
  // prints the same text to stdout with status 0.
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  // A string_view makes the comparisons below compare characters; == on the bare pointers would
  // compare addresses.
  std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (first == "--version" || first == "-V") {
    std::printf("parsetool-cli %s\n", PARSETOOL_VERSION);
    return 0;
  }
  // Commands get what follows their name: "parsetool-cli report a.map --kind ofile" has argc 5, so
  // report_command() sees 3 arguments with "a.map" at index 0. argc is at least 2 here, so the
  // count passed is never negative.
  if (first == "report") return cli::report_command(argc - 2, argv + 2);
  if (first == "diff") return cli::diff_command(argc - 2, argv + 2);
  if (first == "check") return cli::check_command(argc - 2, argv + 2);
  if (first == "why") return cli::why_command(argc - 2, argv + 2);
  if (first == "xref") return cli::xref_command(argc - 2, argv + 2);
  if (first == "overview") return cli::overview_command(argc - 2, argv + 2);
  if (first == "symbols") return cli::symbols_command(argc - 2, argv + 2);
  std::fprintf(stderr, "parsetool-cli: unknown command or option '%s' (see --help)\n", argv[1]);
  return 2;
}
