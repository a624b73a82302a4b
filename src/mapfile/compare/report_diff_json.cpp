/*
 * Writes a diff through one JsonWriter, in the order kind, regions, rows, total. The helpers write
 * only a value after its key, so the caller must write the key first. Row values and totals are
 * matched to region names by position and therefore need one entry for each of diff.regions, in
 * the same order.
 */
#include "mapfile/compare/report_diff_json.h"

#include "mapfile/output/json_writer.h"
#include "mapfile/report/report_json.h"
#include "mapfile/report/share_of_limit.h"

namespace mapfile {
namespace {

void write_value(JsonWriter& json, const DiffValue& value) {
  json.begin_object();
  json.key("old");
  json.number(value.old_value);
  json.key("new");
  json.number(value.new_value);
  json.key("change");
  // JSON allows no leading '+', hence the false. The number goes out as text because a change such
  // as -18446744073709551615 does not fit a 64-bit integer.
  json.number_text(change_text(value, false));
  json.end_object();
}

void write_optional(JsonWriter& json, std::optional<std::uint64_t> number) {
  if (number)
    json.number(*number);
  else
    json.null();
}

void write_share(JsonWriter& json, std::uint64_t used, std::optional<std::uint64_t> limit) {
  // Two cases end in null here: the map lacks the region, or percent_of_limit gives no share, as
  // for a region of length 0.
  auto percent = limit ? percent_of_limit(used, *limit) : std::nullopt;
  if (percent)
    json.number_text(*percent);
  else
    json.null();
}

}  // namespace

std::string render_diff_json(const ReportDiff& diff) {
  const bool ofile = diff.kind == ReportKind::ofile;
  JsonWriter json;
  json.begin_object();
  json.key("kind");
  json.string(kind_name(diff.kind));

  json.key("regions");
  json.begin_array();
  for (std::size_t r = 0; r < diff.regions.size(); ++r) {
    const DiffRegion& region = diff.regions[r];
    // The nested objects below are opened without a layout and stay on this line.
    json.begin_object(JsonWriter::Layout::one_line);
    json.key("name");
    json.string(region.name);
    json.key("status");
    json.string(status_name(region.status()));
    json.key("limit");
    json.begin_object();
    json.key("old");
    write_optional(json, region.old_limit);
    json.key("new");
    write_optional(json, region.new_limit);
    json.key("change");
    // A change needs a length on both sides; measuring against 0 would pass a new region off as a
    // grown one.
    if (region.old_limit && region.new_limit)
      json.number_text(change_text(DiffValue{*region.old_limit, *region.new_limit}, false));
    else
      json.null();
    json.end_object();
    json.key("share");
    json.begin_object();
    json.key("old");
    write_share(json, diff.totals[r].old_value, region.old_limit);
    json.key("new");
    write_share(json, diff.totals[r].new_value, region.new_limit);
    json.end_object();
    json.end_object();
  }
  json.end_array();

  // Serves both the rows and the totals, so the two have the same shape.
  auto write_values = [&](const std::vector<DiffValue>& values) {
    json.begin_object(JsonWriter::Layout::one_line);
    for (std::size_t r = 0; r < diff.regions.size(); ++r) {
      json.key(diff.regions[r].name);
      write_value(json, values[r]);
    }
    json.end_object();
  };

  json.key("rows");
  json.begin_array();
  for (const DiffRow& row : diff.rows) {
    json.begin_object(JsonWriter::Layout::one_line);
    json.key("module");
    json.string(row.module);
    // The key is left out for afile, where row.name is empty, so scripts do not meet an empty
    // name.
    if (ofile) {
      json.key("name");
      json.string(row.name);
    }
    json.key("status");
    json.string(status_name(row.status));
    json.key("values");
    write_values(row.values);
    json.end_object();
  }
  json.end_array();

  json.key("total");
  write_values(diff.totals);
  // Closes the outermost object, which has to happen before finish() hands over the text.
  json.end_object();
  return json.finish();
}

}  // namespace mapfile
