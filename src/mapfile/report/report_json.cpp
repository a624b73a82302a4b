/*
 * Turns a finished report table into one JSON text in a single pass: the regions with their
 * limits, then the numbered rows, then the totals. How many leading columns hold text follows from
 * the kind, and how many rows come before the two closing ones from the table's size. Every later
 * index into the table is built from these two counts, so the kind passed in must be the one the
 * table was computed for.
 */
#include "mapfile/report/report_json.h"

#include <cassert>

#include "mapfile/output/json_writer.h"

namespace mapfile {
namespace {

void write_cell(JsonWriter& json, const ReportCell& cell) {
  if (const auto* number = std::get_if<std::uint64_t>(&cell))
    json.number(*number);
  else
    json.string(std::get<std::string>(cell));
}

}  // namespace

const char* kind_name(ReportKind kind) { return kind == ReportKind::ofile ? "ofile" : "afile"; }

std::string render_json(const ReportTable& table, ReportKind kind) {
  // Columns: "module", for ofile "name", then one per region.
  const std::size_t n_texts = kind == ReportKind::ofile ? 2 : 1;
  const std::size_t n_columns = table.column_names.size();
  // The subtraction below is unsigned, so a table with fewer than two rows would wrap to a huge
  // row count.
  assert(table.cells.size() >= 2);
  const std::size_t n_rows = table.cells.size() - 2;  // then the total and the limit row

  JsonWriter json;
  json.begin_object();
  json.key("kind");
  json.string(kind_name(kind));

  json.key("regions");
  json.begin_array();
  for (std::size_t c = n_texts; c < n_columns; ++c) {
    json.begin_object(JsonWriter::Layout::one_line);
    json.key("name");
    json.string(table.column_names[c]);
    json.key("limit");
    // With four rows in `cells`, n_rows is 2: the totals are in cells[2] and the limits in
    // cells[3].
    write_cell(json, table.cells[n_rows + 1][c]);
    json.end_object();
  }
  json.end_array();

  // Shared by the rows and the totals, so both list the same keys in column order.
  auto write_values = [&](const std::vector<ReportCell>& row) {
    json.begin_object(JsonWriter::Layout::one_line);
    for (std::size_t c = n_texts; c < n_columns; ++c) {
      json.key(table.column_names[c]);
      write_cell(json, row[c]);
    }
    json.end_object();
  };

  json.key("rows");
  json.begin_array();
  for (std::size_t r = 0; r < n_rows; ++r) {
    const std::vector<ReportCell>& row = table.cells[r];
    json.begin_object(JsonWriter::Layout::one_line);
    json.key("label");
    write_cell(json, table.row_labels[r]);
    json.key("module");
    write_cell(json, row[0]);
    if (n_texts == 2) {
      json.key("name");
      write_cell(json, row[1]);
    }
    json.key("values");
    write_values(row);
    json.end_object();
  }
  json.end_array();

  json.key("total");
  write_values(table.cells[n_rows]);
  json.end_object();
  return json.finish();
}

}  // namespace mapfile
