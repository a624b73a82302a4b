/*
 * Builds the CSV in one string: the header, the rows, then the total, limit and share lines. Each
 * line writes three fields per region by position, so the row values and the totals must follow
 * the order of diff.regions.
 */
#include "mapfile/compare/report_diff_csv.h"

#include "mapfile/report/report_csv.h"
#include "mapfile/report/share_of_limit.h"

namespace mapfile {

std::string render_diff_csv(const ReportDiff& diff) {
  const bool ofile = diff.kind == ReportKind::ofile;
  // Every value brings its own leading comma, so these stand only for the empty text columns:
  // "total" is followed by two commas for afile and three for ofile.
  const std::string closing_texts = ofile ? ",," : ",";  // name and status, or status alone

  std::string out = ofile ? "module,name,status" : "module,status";
  for (const DiffRegion& region : diff.regions)
    for (const char* what : {" old", " new", " change"}) {
      out += ',';
      // Name and suffix are quoted as one field: R"1 becomes "R""1 old".
      append_csv_field(out, region.name + what);
    }
  out += '\n';

  auto append_value = [&](const DiffValue& value) {
    out += ',' + std::to_string(value.old_value) + ',' + std::to_string(value.new_value) + ',' +
           change_text(value);
  };
  for (const DiffRow& row : diff.rows) {
    append_csv_field(out, row.module);
    if (ofile) {
      out += ',';
      append_csv_field(out, row.name);
    }
    out += ',';
    out += status_name(row.status);
    for (const DiffValue& value : row.values) append_value(value);
    out += '\n';
  }

  out += "total" + closing_texts;
  for (const DiffValue& total : diff.totals) append_value(total);
  out += '\n';

  auto optional_number = [](std::optional<std::uint64_t> n) {
    return n ? std::to_string(*n) : std::string();
  };
  out += "limit" + closing_texts;
  for (const DiffRegion& region : diff.regions) {
    out += ',' + optional_number(region.old_limit) + ',' + optional_number(region.new_limit) + ',';
    // The comma is already written, so skipping the change leaves an empty field and not a missing
    // one.
    if (region.old_limit && region.new_limit)
      out += change_text(DiffValue{*region.old_limit, *region.new_limit});
  }
  out += '\n';

  auto share = [](std::uint64_t used, std::optional<std::uint64_t> limit) {
    return limit ? percent_of_limit(used, *limit).value_or("") : std::string();
  };
  out += "share %" + closing_texts;
  // The comma that ends each group keeps the change column in place, as a share has no change.
  for (std::size_t r = 0; r < diff.regions.size(); ++r)
    out += ',' + share(diff.totals[r].old_value, diff.regions[r].old_limit) + ',' +
           share(diff.totals[r].new_value, diff.regions[r].new_limit) + ',';
  out += '\n';
  return out;
}

}  // namespace mapfile
