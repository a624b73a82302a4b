/*
 * Turns a report diff into plain text: a table of rows followed by the region totals. Table and
 * totals share the region order of `diff.regions`: the header takes three columns from each
 * region, each row adds three cells per value, and the total lines index `diff.totals` by the same
 * position. The values of a row must therefore stand in region order.
 */
#include "mapfile/compare/report_diff_text.h"

#include "mapfile/report/share_of_limit.h"
#include "mapfile/output/text_columns.h"

namespace mapfile {
namespace {

// "1.30% of 262144 bytes", or what stands in for a share that cannot be given.
std::string share_text(std::uint64_t used, std::optional<std::uint64_t> limit) {
  if (!limit) return "no such region";
  // Gives no value for a limit of 0, which the next check turns into words.
  auto percent = percent_of_limit(used, *limit);
  if (!percent) return "a region of 0 bytes";
  return *percent + "% of " + std::to_string(*limit) + " bytes";
}

}  // namespace

std::string diff_total_line(const ReportDiff& diff, std::size_t r) {
  const DiffRegion& region = diff.regions[r];
  const DiffValue& total = diff.totals[r];
  std::string line = "total " + region.name + ": " + std::to_string(total.old_value) + " -> " +
                     std::to_string(total.new_value) + " bytes (" + change_text(total) + "), ";
  // Equal limits are named once, after the new share. The test for 0 keeps the dereference below
  // valid; two limits of 0 take the other branch and read "a region of 0 bytes -> a region of 0
  // bytes".
  if (region.old_limit && region.new_limit && *region.old_limit == *region.new_limit &&
      *region.old_limit != 0) {
    line += *percent_of_limit(total.old_value, *region.old_limit) + "% -> " +
            share_text(total.new_value, region.new_limit);
  } else {
    line += share_text(total.old_value, region.old_limit) + " -> " +
            share_text(total.new_value, region.new_limit);
  }
  return line;
}

std::string render_diff_text(const ReportDiff& diff) {
  const bool ofile = diff.kind == ReportKind::ofile;
  std::vector<std::vector<std::string>> lines;
  lines.reserve(diff.rows.size() + 1);

  std::vector<std::string> header{"module"};
  if (ofile) header.push_back("name");
  header.push_back("status");
  // Taken before the region columns are added: 3 with "name", else 2.
  const std::size_t n_texts = header.size();
  for (const DiffRegion& region : diff.regions) {
    header.push_back(region.name + " old");
    header.push_back(region.name + " new");
    header.push_back(region.name + " change");
  }
  lines.push_back(std::move(header));

  for (const DiffRow& row : diff.rows) {
    std::vector<std::string> line{row.module};
    if (ofile) line.push_back(row.name);
    line.push_back(status_name(row.status));
    for (const DiffValue& value : row.values) {
      line.push_back(std::to_string(value.old_value));
      line.push_back(std::to_string(value.new_value));
      line.push_back(change_text(value));
    }
    lines.push_back(std::move(line));
  }

  // The header is already in `lines`, so `front()` exists even for a diff without rows.
  std::vector<bool> right_aligned(lines.front().size(), true);
  for (std::size_t c = 0; c < n_texts; ++c) right_aligned[c] = false;
  std::string out = align_columns(lines, right_aligned);
  if (!diff.regions.empty()) out += '\n';
  for (std::size_t r = 0; r < diff.regions.size(); ++r) {
    out += diff_total_line(diff, r);
    out += '\n';
  }
  return out;
}

}  // namespace mapfile
