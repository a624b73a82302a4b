#pragma once
// The memory usage report: how many bytes each archive (`afile`) or each object file (`ofile`)
// occupies in each memory region of the linker's memory configuration.
//
// Pure computation on the records of the map reader: no file, no widget, no state between runs.
// Several jobs may compute reports at the same time; each works on its own data.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mapfile/reader/records.h"
#include "mapfile/result.h"

namespace mapfile {

enum class ReportKind {
  afile,  // one row per archive, or per object file linked on its own, and one for "*fill*"
  ofile,  // one row per object file, an archive's members one by one; no fill row
};

// A row label or a cell: a number, or a text (which may be empty).
using ReportCell = std::variant<std::uint64_t, std::string>;

struct ReportTable {
  std::vector<ReportCell> row_labels;          // one per row
  std::vector<std::string> column_names;       // in column order
  std::vector<std::vector<ReportCell>> cells;  // cells[row][column]

  bool operator==(const ReportTable&) const = default;
};

// The entries of a report: every input section of the memory map in text order, then every fill
// gap in text order. `module` becomes the module name of the module text as written (the archive's
// base name for a member, the object's base name otherwise, "*fill*" for a gap) and `name` its
// member name; fill gaps keep no name. Fails when a captured number is not hexadecimal.
Result<std::vector<SectionEntry>> report_entries(std::string_view memory_map);

// The region columns of a report: the regions in configuration order, less every region whose name
// contains "default" (case-sensitive, anywhere in the name), which is what GNU ld calls the region
// of everything placed outside the script's MEMORY block.
std::vector<MemoryRegion> region_columns(const std::vector<MemoryRegion>& regions);

// The sort keys a report of these columns offers: "module" first, then the column names in order.
std::vector<std::string> sort_keys(const std::vector<MemoryRegion>& columns);

// The report of `kind`, its rows sorted in descending order of `sort_key` ("module" or the name of
// a column); rows with equal keys keep the ascending order of module and name. Fails, naming the keys on offer, for any other key; and when the sizes counted in one
// column add up to more than 64 bits, which no real map does (naming the first such column): a
// total that wrapped around would show a small, wrong number.
//
// An entry counts in a column with its whole size when start <= address <= start + limit: both
// bounds are inclusive, so an entry at start + limit (the first address after the region) still
// counts, and an entry counts in every column whose region holds its address.
Result<ReportTable> compute_report(const std::vector<SectionEntry>& entries,
                                   const std::vector<MemoryRegion>& columns, ReportKind kind,
                                   std::string_view sort_key);

}  // namespace mapfile
