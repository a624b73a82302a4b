#pragma once
// The text rendering of a report diff, for people reading a CI log. A table with one line per row:
//
//   module     status     FLASH old  FLASH new  FLASH change  RAM old  RAM new  RAM change
//   libdrv.a   changed          556        611           +55        0        0           0
//
// (for ofile, "name" follows "module"), then an empty line and one total line per region:
//
//   total FLASH: 3420 -> 3504 bytes (+84), 1.30% -> 1.34% of 262144 bytes
//
// When the region's length changed, each share names its own length; a region of one map only
// says "no such region" for the other. Lines end with LF.

#include <string>

#include "mapfile/compare/report_diff.h"

namespace mapfile {

std::string render_diff_text(const ReportDiff& diff);

// The total line of region `r`, without its LF.
std::string diff_total_line(const ReportDiff& diff, std::size_t r);

}  // namespace mapfile
