#pragma once
// The JSON rendering of a report table, for scripts. The region columns with their limits, every
// row with its label, its texts and its value in each region, and the totals:
//
//   {
//     "kind": "ofile",
//     "regions": [
//       {"name": "FLASH", "limit": 262144},
//       {"name": "RAM", "limit": 65536}
//     ],
//     "rows": [
//       {"label": 1, "module": "libutil.a", "name": "crc.o", "values": {"FLASH": 100, "RAM": 0}}
//     ],
//     "total": {"FLASH": 100, "RAM": 0}
//   }
//
// "name" is there for `ofile` only. Labels and values are JSON numbers, never strings; the rows
// keep the table's order. Lines end with LF.

#include <string>

#include "mapfile/report/report_table.h"

namespace mapfile {

// `table` is a report of `kind` as compute_report makes it: its last two rows are the total and
// the limit row.
std::string render_json(const ReportTable& table, ReportKind kind);

// "afile" or "ofile".
const char* kind_name(ReportKind kind);

}  // namespace mapfile
