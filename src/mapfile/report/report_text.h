#pragma once
// The text rendering of a report table: aligned columns for a fixed-width font. A first line holds
// the column names; then one line per row, starting with its label (blank for an empty label), its
// cells under their names. Numbers are right-aligned, texts left-aligned; columns are two blanks
// apart and no line ends in blanks. Nothing is left out or shortened, however wide the table:
// every row is one line. Widths count code points. Lines end with LF.

#include <string>

#include "mapfile/report/report_table.h"

namespace mapfile {

std::string render_text(const ReportTable& table);

}  // namespace mapfile
