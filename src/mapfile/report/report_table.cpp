#include "mapfile/report/report_table.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <set>
#include <unordered_map>

#include "mapfile/reader/path_rules.h"
#include "mapfile/reader/text_hash.h"

namespace mapfile {
namespace {

// Rows of one group before sorting: the group's texts and its sum in every column.
struct Group {
  std::string_view module;
  std::string_view name;  // ofile only
  std::vector<std::uint64_t> sums;
};

constexpr std::size_t no_group = static_cast<std::size_t>(-1);

// std::stable_sort(), cheaper on what a memory map holds: a few runs already in order (the input
// sections of each output section by address, the fill gaps after them), which are merged.
template <class Less>
void stable_sort_runs(std::vector<std::size_t>& items, Less less) {
  constexpr std::size_t few = 32;
  std::vector<std::size_t> run_starts{0};
  for (std::size_t i = 1; i < items.size() && run_starts.size() <= few; ++i)
    if (less(items[i], items[i - 1])) run_starts.push_back(i);
  if (run_starts.size() > few) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  // Merging neighbours keeps equal items in their order, as the stable sort does.
  run_starts.push_back(items.size());
  while (run_starts.size() > 2) {
    std::vector<std::size_t> merged{0};
    for (std::size_t r = 0; r + 1 < run_starts.size(); r += 2) {
      if (r + 2 < run_starts.size()) {
        std::inplace_merge(items.begin() + static_cast<std::ptrdiff_t>(run_starts[r]),
                           items.begin() + static_cast<std::ptrdiff_t>(run_starts[r + 1]),
                           items.begin() + static_cast<std::ptrdiff_t>(run_starts[r + 2]), less);
      }
      merged.push_back(run_starts[std::min(r + 2, run_starts.size() - 1)]);
    }
    run_starts = std::move(merged);
  }
}

// An ofile group is a (module, name) pair, an afile group a module alone (its name empty).
struct GroupKey {
  std::string_view module, name;
  bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
  std::size_t operator()(const GroupKey& key) const noexcept {
    return TextHash()(key.module) * 31 + TextHash()(key.name);
  }
};

// Calls `count(e, c)` for every entry e and every column c whose region holds the entry's address
// (start <= address <= end, `end` being start + limit in 128 bits, so it never wraps), entries in
// address order. A sweep over the sorted addresses keeps the regions that cover the current one, so
// the work grows with the entries plus the columns, not their product: a map with a hundred
// thousand regions is read in seconds, not hours. Regions may overlap; an entry then counts in each.
template <class Count>
void for_each_holding_column(const std::vector<SectionEntry>& entries,
                             const std::vector<MemoryRegion>& columns, Count count) {
  std::vector<std::size_t> by_address(entries.size());
  std::iota(by_address.begin(), by_address.end(), 0);
  stable_sort_runs(by_address, [&](std::size_t a, std::size_t b) {
    return entries[a].address < entries[b].address;
  });
  std::vector<std::size_t> by_start(columns.size()), by_end(columns.size());
  std::iota(by_start.begin(), by_start.end(), 0);
  std::iota(by_end.begin(), by_end.end(), 0);
  std::sort(by_start.begin(), by_start.end(),
            [&](std::size_t a, std::size_t b) { return columns[a].start < columns[b].start; });
  std::sort(by_end.begin(), by_end.end(),
            [&](std::size_t a, std::size_t b) { return columns[a].end < columns[b].end; });

  std::set<std::size_t> covering;  // columns whose region holds the current address
  std::size_t next_start = 0, next_end = 0;
  for (std::size_t e : by_address) {
    const std::uint64_t address = entries[e].address;
    // A region whose end lies below the address started below it too (end >= start), so it
    // joined the set before it leaves.
    while (next_start < by_start.size() && columns[by_start[next_start]].start <= address)
      covering.insert(by_start[next_start++]);
    while (next_end < by_end.size() && columns[by_end[next_end]].end < address)
      covering.erase(by_end[next_end++]);
    for (std::size_t c : covering) count(e, c);
  }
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
  std::vector<std::size_t> group_of(entries.size(), no_group);
  {
    std::unordered_map<GroupKey, std::size_t, GroupKeyHash> index;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      const SectionEntry& entry = entries[e];
      if (ofile && !entry.name) continue;  // fill gaps belong to no object file
      const GroupKey key{entry.module, ofile ? std::string_view(*entry.name) : std::string_view()};
      auto [it, added] = index.try_emplace(key, groups.size());
      if (added)
        groups.push_back(Group{key.module, key.name, std::vector<std::uint64_t>(n_columns, 0)});
      group_of[e] = it->second;
    }
  }

  // Sum every column. The totals are exact (128 bits); a group's sum never exceeds its column's
  // total, so when no total passes 64 bits no group sum has wrapped either.
  std::vector<uint128> exact_totals(n_columns, 0);
  for_each_holding_column(entries, columns, [&](std::size_t e, std::size_t c) {
    if (group_of[e] == no_group) return;
    groups[group_of[e]].sums[c] += entries[e].size;
    exact_totals[c] += entries[e].size;
  });
  std::vector<std::uint64_t> totals(n_columns, 0);
  for (std::size_t c = 0; c < n_columns; ++c) {
    if (exact_totals[c] > std::numeric_limits<std::uint64_t>::max())
      return sum_too_large(columns[c]);
    totals[c] = static_cast<std::uint64_t>(exact_totals[c]);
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
