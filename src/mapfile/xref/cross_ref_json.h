#pragma once
// The data set of a cross-reference analysis as JSON (UTF-8), for scripts:
//   filename            text
//   symbol_definitions  [[func, file_full, file], ...]
//   text_symbol_sizes   [[func, address, size, module], ...]   size is an integer
//   first_symbol_sizes  the same
//   dict_file           {base name: full path, ...}
//   rootlist1/2         [[label, [children...]], ...]
//   count_rows          [[file, func_file, func, count], ...]  every cell filled

#include <ostream>
#include <vector>

#include "mapfile/xref/count_table.h"
#include "mapfile/xref/cross_ref_data_set.h"

namespace mapfile {

void write_cross_ref_json(std::ostream& out, const CrossRefDataSet& data_set,
                          const std::vector<CountRow>& count_rows);

}  // namespace mapfile
