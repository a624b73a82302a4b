#pragma once
// The JSON rendering of a report diff, for scripts. Every value of a row or of the totals is an
// object {"old": N, "new": N, "change": N} under its region's name:
//
//   {
//     "kind": "afile",
//     "regions": [
//       {"name": "FLASH", "status": "unchanged", "limit": {"old": 262144, "new": 262144,
//        "change": 0}, "share": {"old": 1.30, "new": 1.34}}
//     ],
//     "rows": [
//       {"module": "libdrv.a", "status": "changed", "values": {"FLASH": {"old": 556, "new": 611,
//        "change": 55}}}
//     ],
//     "total": {"FLASH": {"old": 3420, "new": 3504, "change": 84}}
//   }
//
// (each region and each row on one line). Rows of ofile also have "name". Statuses are
// "unchanged", "changed", "added" and "removed". A region of one map only has null for the other
// map's limit and share and for the change of its limit; a region of length 0 has a null share.
// Shares are percentages with two decimals. Lines end with LF.

#include <string>

#include "mapfile/compare/report_diff.h"

namespace mapfile {

std::string render_diff_json(const ReportDiff& diff);

}  // namespace mapfile
