#pragma once
// The CSV rendering of a report table, UTF-8 without a byte-order mark. The first line holds an
// empty field and the column names; then one line per row: its label (empty field for an empty
// label), then its cells. A field is quoted only when it holds a comma, a quotation mark or a line
// end, with inner quotation marks doubled. Every line, the last included, ends with LF; the file
// writer turns LF into the platform's line end.

#include <string>
#include <string_view>

#include "mapfile/report/report_table.h"

namespace mapfile {

std::string render_csv(const ReportTable& table);

// `text` as one CSV field: as it is, or in quotation marks with inner ones doubled when it holds a
// comma, a quotation mark or a line end.
void append_csv_field(std::string& out, std::string_view text);

}  // namespace mapfile
