/*
 * Turns a map file into its memory regions and report entries, and from these into a report table.
 * The text goes from read_map_text through cut_section to find_regions and report_entries, and the
 * first failure ends the run. Failures of the two parsing steps get the file's path put in front
 * here; those of reading and cutting pass on unchanged.
 */
#include "mapfile/report/map_usage.h"

#include "mapfile/reader/map_text.h"
#include "mapfile/output/path_text.h"
#include "mapfile/reader/sections.h"

namespace mapfile {

Result<MapUsage> read_map_usage(const std::filesystem::path& path, const ReadNote& note) {
  auto text = read_map_text(path, note);
  if (!text) return text.failure();
  return map_usage_of_text(*text, path);
}

Result<MapUsage> map_usage_of_text(std::string_view map_text, const std::filesystem::path& path) {
  auto memory_map = cut_section(map_text, MarkerSection::memory_map);
  if (!memory_map) return memory_map.failure();
  // cut_section can also succeed with an empty result, when the section is absent; only that case
  // gets this reason.
  if (!*memory_map)
    return Failure{path_text(path) +
                   " has no memory map (no \"Linker script and memory map\" section)"};

  auto configuration = cut_section(map_text, MarkerSection::memory_configuration);
  if (!configuration) return configuration.failure();
  auto regions = find_regions(*configuration);
  if (!regions) return Failure{path_text(path) + ": " + regions.reason()};
  MapUsage usage{std::move(regions).value(), {}};
  // Without regions the memory map must still be present, but its entries are not parsed and so
  // cannot fail the call.
  if (usage.regions.empty()) return usage;

  auto entries = report_entries(**memory_map);
  if (!entries) return Failure{path_text(path) + ": " + entries.reason()};
  usage.entries = std::move(entries).value();
  return usage;
}

Failure no_memory_regions(const std::filesystem::path& path) {
  return Failure{path_text(path) +
                 " has no memory regions (no region lines under \"Memory Configuration\")"};
}

Result<ReportTable> read_map_report(const std::filesystem::path& path, ReportKind kind,
                                    const ReadNote& note) {
  auto usage = read_map_usage(path, note);
  if (!usage) return usage.failure();
  // An empty region list arrives as a success, so it is turned into a failure here.
  if (usage->regions.empty()) return no_memory_regions(path);
  return compute_report(usage->entries, region_columns(usage->regions), kind, "module");
}

}  // namespace mapfile
