#pragma once
// The CSV rendering of a report diff, quoted like the report's CSV. A header line, then one line
// per row, then three closing lines:
//
//   module,status,FLASH old,FLASH new,FLASH change,RAM old,RAM new,RAM change
//   libdrv.a,changed,556,611,+55,0,0,0
//   total,,3420,3504,+84,1946,1946,0
//   limit,,262144,262144,0,65536,65536,0
//   share %,,1.30,1.34,,2.97,2.97,
//
// For ofile a "name" column follows "module" (empty in the closing lines). The limit of a region
// that one map lacks is an empty field, and so is its share, the change of its limit, and a share
// of a region of length 0. Every line ends with LF.

#include <string>

#include "mapfile/compare/report_diff.h"

namespace mapfile {

std::string render_diff_csv(const ReportDiff& diff);

}  // namespace mapfile
