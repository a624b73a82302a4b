/*
 * Reads the symbols of a map file, picks the largest and writes them as aligned text, CSV or JSON.
 * read_map_symbols supplies the sections and memory columns that largest_symbols takes, and the
 * rows from there go to one of the three render functions, which keep their order. Failures arise
 * only while reading; the later steps return plain values. The rows own their strings, so they may
 * outlive the sections they came from.
 */
#include "mapfile/symbols/symbol_table.h"

#include <algorithm>

#include "mapfile/output/json_writer.h"
#include "mapfile/output/path_text.h"
#include "mapfile/output/text_columns.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/reader/sections.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_table.h"

namespace mapfile {

// Both bounds belong to the region: with start 0x100 and end 0x1ff, address 0x1ff is inside and
// 0x200 is not. Where columns overlap the first one wins, and an address outside them all gives an
// empty name.
std::string region_of(std::uint64_t address, const std::vector<MemoryRegion>& columns) {
  for (const MemoryRegion& column : columns)
    if (column.start <= address && address <= column.end) return column.name;
  return {};
}

// A `top` of 0 means no limit. The region filter runs before the cut, so `top` counts matching
// symbols only; an empty string as region selects the symbols that lie in no column.
std::vector<SymbolRow> largest_symbols(const std::vector<InputSection>& sections,
                                       const std::vector<MemoryRegion>& columns,
                                       const std::optional<std::string>& region, std::size_t top) {
  // Points into `sections`, so names and modules are copied only for the rows that survive the
  // cut.
  struct Found {
    const InputSection* section;
    const MapSymbol* symbol;
    std::string region;
  };
  std::vector<Found> found;
  for (const InputSection& section : sections)
    for (const MapSymbol& symbol : section.symbols) {
      std::string name = region_of(symbol.address_value, columns);
      if (region && name != *region) continue;
      found.push_back({&section, &symbol, std::move(name)});
    }
  // Largest first, ties by name, then in map order (the index breaks the last ties).
  std::vector<std::size_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto before = [&](std::size_t a, std::size_t b) {
    const MapSymbol& x = *found[a].symbol;
    const MapSymbol& y = *found[b].symbol;
    if (x.size != y.size) return x.size > y.size;
    if (x.name != y.name) return x.name < y.name;
    // partial_sort is not stable, so without the index equal symbols could come out in any order.
    return a < b;
  };
  const std::size_t count = top == 0 ? order.size() : std::min(top, order.size());
  // Only the first `count` places are sorted; what follows them is in no set order and is not
  // read.
  std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(count), order.end(), before);

  std::vector<SymbolRow> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Each index occurs once in `order`, so moving the region out of its entry leaves no later row
    // without it.
    Found& f = found[order[i]];
    rows.push_back(SymbolRow{f.symbol->name, f.section->module, std::move(f.region),
                             f.symbol->address, f.symbol->size});
  }
  return rows;
}

Result<MapSymbols> read_map_symbols(const std::filesystem::path& path, const ReadNote& note) {
  auto text = read_map_text(path, note);
  if (!text) return text.failure();
  // The cut sections are views into `text`, which must stay alive until read_input_sections has
  // copied its strings.
  auto memory_map = cut_section(*text, MarkerSection::memory_map);
  if (!memory_map) return memory_map.failure();
  if (!*memory_map)
    return Failure{path_text(path) +
                   " has no memory map (no \"Linker script and memory map\" section)"};
  auto configuration = cut_section(*text, MarkerSection::memory_configuration);
  // An absent configuration section is no failure here: the empty optional goes on to find_regions
  // as it is.
  if (!configuration) return configuration.failure();
  auto regions = find_regions(*configuration);
  if (!regions) return Failure{path_text(path) + ": " + regions.reason()};
  auto sections = read_input_sections(**memory_map);
  if (!sections) return Failure{path_text(path) + ": " + sections.reason()};
  return MapSymbols{region_columns(*regions), std::move(sections).value()};
}

std::string render_symbols_text(const std::vector<SymbolRow>& rows) {
  std::vector<std::vector<std::string>> lines;
  lines.reserve(rows.size() + 1);
  lines.push_back({"symbol", "module", "region", "address", "size"});
  for (const SymbolRow& row : rows)
    lines.push_back({row.symbol, row.module, row.region, row.address, std::to_string(row.size)});
  return align_columns(lines, {false, false, false, false, true});
}

std::string render_symbols_csv(const std::vector<SymbolRow>& rows) {
  std::string out = "symbol,module,region,address,size\n";
  for (const SymbolRow& row : rows) {
    // These four may hold commas or quotes and go through the CSV writer; the size is digits only
    // and is added bare.
    for (const std::string* field : {&row.symbol, &row.module, &row.region, &row.address}) {
      append_csv_field(out, *field);
      out += ',';
    }
    out += std::to_string(row.size);
    out += '\n';
  }
  return out;
}

std::string render_symbols_json(const std::vector<SymbolRow>& rows) {
  JsonWriter json;
  json.begin_object();
  json.key("symbols");
  json.begin_array();
  for (const SymbolRow& row : rows) {
    json.begin_object(JsonWriter::Layout::one_line);
    json.key("symbol");
    json.string(row.symbol);
    json.key("module");
    json.string(row.module);
    json.key("region");
    json.string(row.region);
    // The address stays a string to keep the map's own spelling, leading zeros included, while the
    // size is a number.
    json.key("address");
    json.string(row.address);
    json.key("size");
    json.number(row.size);
    json.end_object();
  }
  json.end_array();
  json.end_object();
  return json.finish();
}

}  // namespace mapfile
