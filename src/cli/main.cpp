// parsetool-cli: the map file analyses without a window.

#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/report_command.h"
#include "cli/utf8_arguments.h"

namespace {

constexpr const char* usage =
    "Usage: parsetool-cli [--help | --version]\n"
    "       parsetool-cli report MAPFILE [--kind afile|ofile] [--sort KEY] [--out DIR]\n"
    "\n"
    "Reads GNU ld map files (-Wl,-Map=app.map -Wl,--cref) and reports what fills each memory\n"
    "region and where every global symbol is defined.\n"
    "\n"
    "Commands:\n"
    "  report         memory usage per archive or object file (report --help for more)\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  cli::Utf8Arguments arguments(argc, argv);
  argc = arguments.argc();
  argv = arguments.argv();
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (first == "--version" || first == "-V") {
    std::printf("parsetool-cli %s\n", PARSETOOL_VERSION);
    return 0;
  }
  if (first == "report") return cli::report_command(argc - 2, argv + 2);
  std::fprintf(stderr, "parsetool-cli: unknown command or option '%s' (see --help)\n", argv[1]);
  return 2;
}
