#include "mapfile/report_table.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "mapfile/path_rules.h"

namespace mapfile {
namespace {

// Rows of one group before sorting: the group's texts and its sum in every column.
struct Group {
  std::string_view module;
  std::string_view name;  // ofile only
  std::vector<std::uint64_t> sums;
};

bool holds(const MemoryRegion& region, std::uint64_t address) {
  // `end` is start + limit computed in 128 bits, so the upper bound never wraps.
  return region.start <= address && address <= region.end;
}

Failure sum_too_large(const MemoryRegion& column) {
  return Failure{"the sizes counted in region " + column.name + " add up to more than 64 bits"};
}

std::string join_keys(const std::vector<std::string>& keys) {
  std::string joined;
  for (const auto& key : keys) {
    if (!joined.empty()) joined += ", ";
    joined += key;
  }
  return joined;
}

}  // namespace

Result<std::vector<SectionEntry>> report_entries(std::string_view memory_map) {
  auto sections = find_section_entries(memory_map);
  if (!sections) return sections.failure();
  auto fills = find_fill_entries(memory_map);
  if (!fills) return fills.failure();

  std::vector<SectionEntry> entries = std::move(sections).value();
  for (SectionEntry& entry : entries) {
    // Both names come from the module text as written, so take the member name first.
    entry.name = member_name(entry.module);
    entry.module = module_name(entry.module);
  }
  entries.reserve(entries.size() + fills->size());
  for (SectionEntry& fill : *fills) entries.push_back(std::move(fill));  // "*fill*", no name
  return entries;
}

std::vector<MemoryRegion> region_columns(const std::vector<MemoryRegion>& regions) {
  std::vector<MemoryRegion> columns;
  for (const MemoryRegion& region : regions)
    if (region.name.find("default") == std::string::npos) columns.push_back(region);
  return columns;
}

std::vector<std::string> sort_keys(const std::vector<MemoryRegion>& columns) {
  std::vector<std::string> keys{"module"};
  for (const MemoryRegion& column : columns) keys.push_back(column.name);
  return keys;
}

Result<ReportTable> compute_report(const std::vector<SectionEntry>& entries,
                                   const std::vector<MemoryRegion>& columns, ReportKind kind,
                                   std::string_view sort_key) {
  const bool by_module = sort_key == "module";
  std::size_t key_column = columns.size();
  for (std::size_t c = 0; c < columns.size() && !by_module; ++c)
    if (columns[c].name == sort_key) {
      key_column = c;
      break;
    }
  if (!by_module && key_column == columns.size())
    return Failure{"no sort key " + std::string(sort_key) + ": this map offers " +
                   join_keys(sort_keys(columns))};

  const bool ofile = kind == ReportKind::ofile;
  const std::size_t n_columns = columns.size();

  // Group the entries. Texts are UTF-8, so comparing them byte by byte (as std::string_view does,
  // unsigned) orders them by code point.
  std::vector<Group> groups;
  std::vector<std::uint64_t> totals(n_columns, 0);
  {
    // ofile keys join module and name with a byte that no module text holds (they have no LF).
    std::unordered_map<std::string, std::size_t> index;
    std::string key;
    for (const SectionEntry& entry : entries) {
      if (ofile && !entry.name) continue;  // fill gaps belong to no object file
      key.assign(entry.module);
      if (ofile) {
        key += '\n';
        key += *entry.name;
      }
      auto [it, added] = index.try_emplace(key, groups.size());
      if (added)
        groups.push_back(Group{entry.module, ofile ? std::string_view(*entry.name) : "",
                               std::vector<std::uint64_t>(n_columns, 0)});
      Group& group = groups[it->second];
      for (std::size_t c = 0; c < n_columns; ++c) {
        if (!holds(columns[c], entry.address)) continue;
        if (__builtin_add_overflow(group.sums[c], entry.size, &group.sums[c]) ||
            __builtin_add_overflow(totals[c], entry.size, &totals[c]))
          return sum_too_large(columns[c]);
      }
    }
  }

  // Ascending by module (and name), then a stable descending sort by the key: rows with equal keys
  // keep the ascending order.
  std::vector<std::size_t> order(groups.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (groups[a].module != groups[b].module) return groups[a].module < groups[b].module;
    return groups[a].name < groups[b].name;
  });
  if (by_module)
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return groups[a].module > groups[b].module;
    });
  else
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return groups[a].sums[key_column] > groups[b].sums[key_column];
    });

  ReportTable table;
  table.column_names.push_back("module");
  if (ofile) table.column_names.push_back("name");
  for (const MemoryRegion& column : columns) table.column_names.push_back(column.name);

  const std::size_t n_rows = groups.size() + 2;
  table.row_labels.reserve(n_rows);
  table.cells.reserve(n_rows);
  std::uint64_t number = 0;
  for (std::size_t g : order) {
    table.row_labels.emplace_back(++number);
    std::vector<ReportCell> row;
    row.reserve(table.column_names.size());
    row.emplace_back(std::string(groups[g].module));
    if (ofile) row.emplace_back(std::string(groups[g].name));
    for (std::uint64_t sum : groups[g].sums) row.emplace_back(sum);
    table.cells.push_back(std::move(row));
  }

  // afile writes "total" and "limit" into its module column and leaves the labels empty; ofile uses
  // them as labels and leaves module and name empty.
  auto closing_row = [&](const char* what, auto value_of) {
    table.row_labels.emplace_back(std::string(ofile ? what : ""));
    std::vector<ReportCell> row;
    row.emplace_back(std::string(ofile ? "" : what));
    if (ofile) row.emplace_back(std::string());
    for (std::size_t c = 0; c < n_columns; ++c) row.emplace_back(value_of(c));
    table.cells.push_back(std::move(row));
  };
  closing_row("total", [&](std::size_t c) { return totals[c]; });
  closing_row("limit", [&](std::size_t c) { return columns[c].limit; });
  return table;
}

}  // namespace mapfile
