/*
 * Collects two operands, a map file and a name, plus one flag, and asks the map text why that name
 * was linked. The arguments are checked in full before the map is read. An unreadable map and a
 * name without an answer both leave through failure() with their own reason, while a good answer
 * is formatted and printed.
 */
#include "cli/why_command.h"

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/output/path_text.h"
#include "mapfile/compare/why_linked.h"

namespace cli {

const char* const why_usage =
    "Usage: parsetool-cli why MAPFILE NAME [--full-paths]\n"
    "\n"
    "Says why the archive member NAME (libc.a(printf.o), or printf.o alone) or the member that\n"
    "defines the symbol NAME was linked: the chain of files and the symbols they needed, down to "
    "a\n"
    "file of the link's command line, from GNU ld's list of archive members included, e.g.\n"
    "  libc.a(vfprintf.o) <- libc.a(printf.o) (_vfprintf_r) <- build/main.o (printf)\n"
    "One line per member that NAME matches.\n"
    "\n"
    "  --full-paths   show archives with their paths, as the map writes them\n";

int why_command(int argc, char** argv) {
  std::vector<std::string> operands;
  bool full_paths = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return print(why_usage);
    } else if (arg == "--full-paths") {
      // Only the formatting of the answer depends on this flag, so it may stand before, between or
      // after the operands.
      full_paths = true;
    } else if (arg.size() > 1 && arg[0] == '-') {  // no member or symbol starts with '-'
      return usage_error("why", "unknown option '" + std::string(arg) + "'");
    } else if (operands.size() == 2) {
      // Checked before adding, so operands never holds more than two and the message can quote the
      // first surplus argument.
      return usage_error(
          "why", "one map file and one name only ('" + std::string(arg) + "' is one too many)");
    } else {
      operands.emplace_back(arg);
    }
  }
  if (operands.size() != 2)
    return usage_error("why", "give a map file and a member or symbol name");
  // Bound outside the try so that the handler below can still name the map file.
  const std::string& map_file = operands[0];
  const std::string& name = operands[1];

  try {
    auto text = mapfile::read_map_text(mapfile::utf8_path(map_file), note);
    if (!text) return failure(text.reason());
    // The name goes in as typed, be it "libc.a(printf.o)", "printf.o" or a symbol; nothing here
    // tells these forms apart.
    auto answer = mapfile::why_linked(*text, name);
    if (!answer) return failure(answer.reason());
    return print(mapfile::format_why_answer(name, *answer, full_paths));
  } catch (const std::bad_alloc&) {
    return failure("not enough memory to read " + map_file);
  }
}

}  // namespace cli
