#pragma once
// The largest symbols of a map: every symbol that the memory map lists under an input section,
// with its module, its region, its address and its size (see input_sections.h for how a size is
// found), largest first. What `parsetool-cli symbols` prints, as text, CSV or JSON.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/result.h"
#include "mapfile/symbols/input_sections.h"

namespace mapfile {

struct SymbolRow {
  std::string symbol;
  std::string module;   // the input file as the map writes it
  std::string region;   // empty when no region holds the address
  std::string address;  // as the map writes it
  std::uint64_t size = 0;

  bool operator==(const SymbolRow&) const = default;
};

// The name of the first of `columns` (the report's region columns, in configuration order) whose
// bounds hold `address`, both bounds included as in the report; empty when none does.
std::string region_of(std::uint64_t address, const std::vector<MemoryRegion>& columns);

// The symbols of `sections`, largest first, ties by name (then in map order); only those of the
// region named `region` when one is given. `top` rows at most; 0 lists all.
std::vector<SymbolRow> largest_symbols(const std::vector<InputSection>& sections,
                                       const std::vector<MemoryRegion>& columns,
                                       const std::optional<std::string>& region, std::size_t top);

// What a map file offers for the symbol list: its report's region columns and its input sections.
struct MapSymbols {
  std::vector<MemoryRegion> columns;
  std::vector<InputSection> sections;
};

// Reads the map file at `path`. Fails as the report does when the file cannot be read or is not
// UTF-8, has no memory map, or holds a number that is not hexadecimal. A map without regions is no
// failure: its symbols have no region. `note` hears of a map read as GB18030 (see read_map_text).
Result<MapSymbols> read_map_symbols(const std::filesystem::path& path, const ReadNote& note = {});

// Columns symbol, module, region, address, size. Text: aligned under a heading line, sizes to the
// right. CSV: the header line "symbol,module,region,address,size", then one line per row. JSON:
// {"symbols": [{"symbol": ..., "module": ..., "region": ..., "address": "0x...", "size": N}, ...]}.
// Lines end with LF.
std::string render_symbols_text(const std::vector<SymbolRow>& rows);
std::string render_symbols_csv(const std::vector<SymbolRow>& rows);
std::string render_symbols_json(const std::vector<SymbolRow>& rows);

}  // namespace mapfile
