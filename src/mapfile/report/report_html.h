#pragma once
// The HTML rendering of a report table: one <table> with a head row of column names and one body
// row per table row, each starting with its row label in a header cell. Every row and column is
// rendered; cell texts are escaped, so "<table " occurs only in the opening tag. Lines end with LF.

#include <string>
#include <string_view>

#include "mapfile/report/report_table.h"

namespace mapfile {

std::string render_html(const ReportTable& table);

// `text` with "&", "<" and ">" written as entities.
void append_html_escaped(std::string& out, std::string_view text);

}  // namespace mapfile
