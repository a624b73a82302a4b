#pragma once
// The overview of a map: how full each memory region is, and what fills it as a tree for a
// treemap. The regions, their used bytes and their limits are the afile report's columns, total
// row and limit row; each region's tree holds the same entries the report counts in that region:
//
//   region > archive > member > symbol or section
//   region > object outside archives > symbol or section
//   region > *fill* (every fill gap of the region, one cell)
//
// Inside an object or member, each symbol the memory map lists takes the bytes from its address to
// the next symbol's (aliases at one address share one cell); what no symbol covers (a section
// without symbol lines, such as a static function's, or the bytes before the first symbol) is a
// cell named after its input section, one per section name.
//
// Pure computation on the map text: no file, no widget.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

enum class CellKind { region, archive, object, member, symbol, section, fill };

struct OverviewCell {
  CellKind kind = CellKind::region;
  std::string name;  // file name of an archive, object or member; symbol; section; "*fill*"
  // More for a reader: the archive's or object's path as the map writes it (the first one, when
  // several files share the name), every name of a symbol's aliases; may be empty.
  std::string detail;
  // What the why-linked analysis is asked about this cell: "libc.a(printf.o)" for a member, the
  // name for a symbol; empty for the other kinds.
  std::string why_name;
  std::uint64_t bytes = 0;
  // Largest first (ties by name). Their bytes add up to this cell's; cells of 0 bytes are left out.
  std::vector<OverviewCell> children;
};

// How full a region is: from 80 % of its length on it is high, from 95 % critical. A region of
// length 0 that holds bytes is critical.
enum class Fullness { normal, high, critical };
Fullness fullness(std::uint64_t used, std::uint64_t limit);

struct RegionUsage {
  std::string name;
  std::uint64_t used = 0;   // the report's total row: fill gaps included
  std::uint64_t limit = 0;  // the region's length
};

struct Overview {
  std::vector<RegionUsage> regions;    // the report's region columns, in configuration order
  std::vector<OverviewCell> treemaps;  // one per region, in the same order; bytes == used
};

// The overview of the map text read from `path` (which names the file in a failure). Fails as the
// report does: no memory map, a number that is not hexadecimal, sums beyond 64 bits. A map without
// regions (none, or only GNU ld's default region) gives an overview without regions.
Result<Overview> make_overview(std::string_view map_text, const std::filesystem::path& path);

}  // namespace mapfile
