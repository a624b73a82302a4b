#include "mapfile/overview/overview.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>

#include "mapfile/output/path_text.h"
#include "mapfile/reader/path_rules.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/report/map_usage.h"
#include "mapfile/report/report_table.h"
#include "mapfile/symbols/input_sections.h"

namespace mapfile {
namespace {

// A member is written "archive(member)"; the member is in the last parentheses, since the
// archive's path may hold some ("c:/program files (x86)/...").
bool is_member_text(std::string_view module) {
  return !module.empty() && module.back() == ')' && module.rfind('(') != std::string_view::npos;
}

std::string_view archive_path(std::string_view module) {
  return module.substr(0, module.rfind('('));
}

// Each report entry's input section as the symbol reader found it, or null: the same address,
// size, module name and member name. The report and the symbol reader see the same lines; an
// entry the symbol reader does not know keeps its bytes and just has no symbols.
std::vector<const InputSection*> join_sections(const std::vector<SectionEntry>& entries,
                                               const std::vector<InputSection>& sections) {
  struct Key {
    std::uint64_t address, size;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.address * 0x9E3779B97F4A7C15ull ^ k.size);
    }
  };
  std::unordered_multimap<Key, std::size_t, Hash> by_place;
  by_place.reserve(sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i)
    by_place.emplace(Key{sections[i].address, sections[i].size}, i);
  std::vector<bool> used(sections.size(), false);

  std::vector<const InputSection*> joined(entries.size(), nullptr);
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const SectionEntry& entry = entries[e];
    if (!entry.name) continue;  // a fill gap without fill bytes: no input section line
    auto [first, last] = by_place.equal_range(Key{entry.address, entry.size});
    for (auto it = first; it != last; ++it) {
      const InputSection& section = sections[it->second];
      if (used[it->second] || module_name(section.module) != entry.module ||
          member_name(section.module) != *entry.name)
        continue;
      used[it->second] = true;
      joined[e] = &section;
      break;
    }
  }
  return joined;
}

// The cells of one object file or archive member while they are gathered.
struct Contents {
  std::uint64_t bytes = 0;
  std::string detail;
  std::vector<OverviewCell> symbols;
  std::map<std::string, std::uint64_t> sections;  // bytes no symbol covers, by section name
};

void add_section(Contents& contents, const SectionEntry& entry, const InputSection* section) {
  contents.bytes += entry.size;
  std::uint64_t covered = 0;
  if (section && !section->symbols.empty()) {
    const uint128 start = entry.address, end = uint128(entry.address) + entry.size;
    std::vector<const MapSymbol*> by_address;
    for (const MapSymbol& symbol : section->symbols) by_address.push_back(&symbol);
    std::stable_sort(by_address.begin(), by_address.end(), [](auto* a, auto* b) {
      return a->address_value < b->address_value;
    });
    for (std::size_t i = 0; i < by_address.size();) {
      std::size_t j = i;
      std::string names;
      while (j < by_address.size() && by_address[j]->address_value == by_address[i]->address_value) {
        if (!names.empty()) names += ", ";
        names += by_address[j]->name;
        ++j;
      }
      // The bytes from this address to the next symbol's, inside the section.
      const uint128 from = std::max<uint128>(by_address[i]->address_value, start);
      const uint128 to = j < by_address.size()
                             ? std::min<uint128>(by_address[j]->address_value, end)
                             : end;
      if (to > from) {
        OverviewCell cell;
        cell.kind = CellKind::symbol;
        cell.name = by_address[i]->name;
        if (j - i > 1) cell.detail = std::move(names);
        cell.why_name = cell.name;
        cell.bytes = std::uint64_t(to - from);
        covered += cell.bytes;
        contents.symbols.push_back(std::move(cell));
      }
      i = j;
    }
  }
  if (entry.size > covered) {
    std::string name = section && !section->section.empty() ? section->section : "input section";
    contents.sections[name] += entry.size - covered;
  }
}

void sort_cells(std::vector<OverviewCell>& cells) {
  std::sort(cells.begin(), cells.end(), [](const OverviewCell& a, const OverviewCell& b) {
    if (a.bytes != b.bytes) return a.bytes > b.bytes;
    return a.name < b.name;
  });
}

std::vector<OverviewCell> cells_of(Contents& contents) {
  std::vector<OverviewCell> cells = std::move(contents.symbols);
  for (auto& [name, bytes] : contents.sections) {
    OverviewCell cell;
    cell.kind = CellKind::section;
    cell.name = name;
    cell.bytes = bytes;
    cells.push_back(std::move(cell));
  }
  sort_cells(cells);
  return cells;
}

// One archive, one object file (or several of one name, as in the report), or the fill.
struct TopCell {
  CellKind kind = CellKind::object;
  Contents own;                          // an object's sections, and the fill's bytes
  std::map<std::string, Contents> members;  // an archive's members by name
};

OverviewCell region_tree(const MemoryRegion& region, const std::vector<SectionEntry>& entries,
                         const std::vector<const InputSection*>& joined,
                         const std::vector<std::size_t>& by_address) {
  std::map<std::string, TopCell> top;
  // The entries whose address the region holds, both bounds included as in the report.
  auto first = std::lower_bound(by_address.begin(), by_address.end(), region.start,
                                [&](std::size_t e, std::uint64_t a) { return entries[e].address < a; });
  for (auto it = first; it != by_address.end() && entries[*it].address <= region.end; ++it) {
    const SectionEntry& entry = entries[*it];
    const InputSection* section = joined[*it];
    if (entry.size == 0) continue;
    if (!entry.name || (section && section->is_fill())) {
      TopCell& fill = top["*fill*"];
      fill.kind = CellKind::fill;
      fill.own.bytes += entry.size;
      continue;
    }
    TopCell& cell = top[entry.module];
    const bool member = section ? is_member_text(section->module) : *entry.name != entry.module;
    if (member) {
      cell.kind = CellKind::archive;
      Contents& contents = cell.members[*entry.name];
      if (contents.detail.empty() && section) contents.detail = section->module;
      if (cell.own.detail.empty() && section)
        cell.own.detail = std::string(archive_path(section->module));
      add_section(contents, entry, section);
    } else {
      if (cell.own.detail.empty() && section) cell.own.detail = section->module;
      add_section(cell.own, entry, section);
    }
  }

  OverviewCell root;
  root.kind = CellKind::region;
  root.name = region.name;
  for (auto& [name, cell] : top) {
    OverviewCell out;
    out.kind = cell.kind;
    out.name = name;
    out.detail = std::move(cell.own.detail);
    if (cell.kind == CellKind::fill) {
      out.bytes = cell.own.bytes;
    } else {
      out.bytes = cell.own.bytes;
      out.children = cells_of(cell.own);
      for (auto& [member_name, contents] : cell.members) {
        OverviewCell member;
        member.kind = CellKind::member;
        member.name = member_name;
        member.detail = std::move(contents.detail);
        member.why_name = name + "(" + member_name + ")";
        member.bytes = contents.bytes;
        member.children = cells_of(contents);
        out.bytes += member.bytes;
        out.children.push_back(std::move(member));
      }
      sort_cells(out.children);
    }
    root.bytes += out.bytes;
    root.children.push_back(std::move(out));
  }
  sort_cells(root.children);
  return root;
}

// The cell of `table` (an afile report) in row `row` and region column `column`.
std::uint64_t region_value(const ReportTable& table, std::size_t row, std::size_t column) {
  const ReportCell& cell = table.cells[row][column + 1];  // after "module"
  return std::holds_alternative<std::uint64_t>(cell) ? std::get<std::uint64_t>(cell) : 0;
}

}  // namespace

Fullness fullness(std::uint64_t used, std::uint64_t limit) {
  // used / limit >= 95 % as used * 100 >= limit * 95, in 128 bits.
  const uint128 scaled = uint128(used) * 100;
  if (limit == 0) return used > 0 ? Fullness::critical : Fullness::normal;
  if (scaled >= uint128(limit) * 95) return Fullness::critical;
  if (scaled >= uint128(limit) * 80) return Fullness::high;
  return Fullness::normal;
}

Result<Overview> make_overview(std::string_view map_text, const std::filesystem::path& path) {
  auto usage = map_usage_of_text(map_text, path);
  if (!usage) return usage.failure();
  const std::vector<MemoryRegion> columns = region_columns(usage->regions);
  Overview overview;
  if (columns.empty()) return overview;

  auto table = compute_report(usage->entries, columns, ReportKind::afile, "module");
  if (!table) return table.failure();
  const std::size_t total_row = table->cells.size() - 2, limit_row = total_row + 1;
  for (std::size_t c = 0; c < columns.size(); ++c)
    overview.regions.push_back(RegionUsage{columns[c].name, region_value(*table, total_row, c),
                                           region_value(*table, limit_row, c)});

  // The usage above was read from this memory map, so it is there.
  auto memory_map = cut_section(map_text, MarkerSection::memory_map);
  if (!memory_map) return memory_map.failure();
  if (!*memory_map) return Failure{path_text(path) + " has no memory map"};
  auto sections = read_input_sections(**memory_map);
  if (!sections) return Failure{path_text(path) + ": " + sections.reason()};

  const std::vector<SectionEntry>& entries = usage->entries;
  const std::vector<const InputSection*> joined = join_sections(entries, *sections);
  std::vector<std::size_t> by_address(entries.size());
  std::iota(by_address.begin(), by_address.end(), 0);
  std::stable_sort(by_address.begin(), by_address.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].address < entries[b].address;
  });
  for (const MemoryRegion& column : columns)
    overview.treemaps.push_back(region_tree(column, entries, joined, by_address));
  return overview;
}

}  // namespace mapfile
