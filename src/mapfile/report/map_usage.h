#pragma once
// What the memory usage report of a map file starts from: the regions of its memory configuration
// and the entries of its memory map. The report job and the command line's report, diff and check
// read a map file through here, so they fail with the same reasons.

#include <filesystem>
#include <string_view>
#include <vector>

#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/report/report_table.h"
#include "mapfile/result.h"

namespace mapfile {

struct MapUsage {
  std::vector<MemoryRegion> regions;  // every region of the configuration, "*default*" included
  std::vector<SectionEntry> entries;  // report entries (see report_entries)
};

// Reads the map file at `path` and returns its regions and its report entries. Fails when the file
// cannot be read or is not UTF-8, when it has no memory map, or when a number is not hexadecimal.
// A map without region lines is no failure here: it gives no regions, and its entries are not read
// (the report job writes a console line for it before it ends; see no_memory_regions). `note`
// hears of a map read as GB18030 (see read_map_text).
Result<MapUsage> read_map_usage(const std::filesystem::path& path, const ReadNote& note = {});

// The same for a map text already read from `path` (which only names the file in a failure).
Result<MapUsage> map_usage_of_text(std::string_view map_text, const std::filesystem::path& path);

// The reason to give for a map file whose configuration holds no region line.
Failure no_memory_regions(const std::filesystem::path& path);

// The report of the map file at `path`, of `kind`, sorted by "module": what the command line's
// diff and check compare. Fails like read_map_usage, and for a map without regions.
Result<ReportTable> read_map_report(const std::filesystem::path& path, ReportKind kind,
                                    const ReadNote& note = {});

}  // namespace mapfile
