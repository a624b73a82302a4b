/*
 * Turns the arguments after "symbols" into a map path, an optional region, a row limit and an
 * output format, then reads the map, picks the largest symbols and prints them. A mistake in the
 * arguments ends the command before the map is opened. The region can be checked only afterwards,
 * because the valid names come from the map's own columns. Each path returns the exit status
 * handed back by print(), usage_error() or failure().
 */
#include "cli/symbols_command.h"

#include <charconv>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "mapfile/output/path_text.h"
#include "mapfile/symbols/symbol_table.h"

namespace cli {

const char* const symbols_usage =
    "Usage: parsetool-cli symbols MAPFILE [--region NAME] [--top N] [--format txt|csv|json]\n"
    "\n"
    "Lists the largest symbols of MAPFILE's memory map, largest first (ties by name): symbol,\n"
    "module (as the map writes it), region, address (as the map writes it) and size in bytes. A\n"
    "symbol's size reaches from its address to the next symbol's in the same input section, or to\n"
    "the section's end; symbols at one address (aliases) have the same size.\n"
    "\n"
    "  --region NAME   only the symbols of this memory region\n"
    "  --top N         the N largest (default 50); 0 lists all\n"
    "  --format F      txt (aligned columns, the default), csv or json\n";

int symbols_command(int argc, char** argv) {
  // An empty optional means "not given", so map_file also detects a second map file.
  std::optional<std::string> map_file, region;
  std::size_t top = 50;
  Format format = Format::txt;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Steps the loop's own i, so the value is not looked at again as an option or a map file. It
    // takes the next argument whatever it looks like: "--region --top" asks for a region called
    // "--top".
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      return print(symbols_usage);
    } else if (arg == "--region") {
      auto name = value();
      if (!name || name->empty()) return usage_error("symbols", "--region needs a region's name");
      region = std::string(*name);
    } else if (arg == "--top") {
      auto text = value();
      std::size_t n = 0;
      // The parse must stop exactly at the end of the text: "12" does, "12x" stops at the x, and
      // "-5" stops at once because an unsigned number takes no minus sign.
      const bool number =
          text && !text->empty() &&
          std::from_chars(text->data(), text->data() + text->size(), n).ptr ==
              text->data() + text->size();
      if (!number) return usage_error("symbols", "--top needs a number of symbols (0: all)");
      top = n;
    } else if (arg == "--format") {
      auto name = value();
      auto parsed = name ? parse_format(*name, false) : std::nullopt;
      if (!parsed) return usage_error("symbols", "--format needs one of txt, csv, json");
      // A lone "-" is too short to be an option and counts as the map file.
      format = *parsed;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("symbols", "unknown option '" + std::string(arg) + "'");
    } else if (map_file) {
      return usage_error("symbols", "one map file only ('" + std::string(arg) + "' is a second)");
    } else {
      map_file = std::string(arg);
    }
  }
  if (!map_file) return usage_error("symbols", "no map file given");

  // Rendering stays inside the try as well, since building the whole text can also run out of
  // memory.
  try {
    auto map = mapfile::read_map_symbols(mapfile::utf8_path(*map_file), note);
    if (!map) return failure(map.reason());
    if (region) {
      std::string names;
      bool known = false;
      // Runs through all columns even after a match, because names must be complete for the error
      // message, such as "FLASH, RAM, CCMRAM". The match is exact, including case.
      for (const mapfile::MemoryRegion& column : map->columns) {
        known = known || column.name == *region;
        names += (names.empty() ? "" : ", ") + column.name;
      }
      if (!known)
        return usage_error("symbols", "no region " + *region + ": this map has " +
                                          (names.empty() ? std::string("none") : names));
    }
    const auto rows = mapfile::largest_symbols(map->sections, map->columns, region, top);
    switch (format) {
      case Format::csv: return print(mapfile::render_symbols_csv(rows));
      case Format::json: return print(mapfile::render_symbols_json(rows));
      default: return print(mapfile::render_symbols_text(rows));
    }
  } catch (const std::bad_alloc&) {
    return failure("not enough memory to list the symbols of " + *map_file);
  }
}

}  // namespace cli
