#pragma once
// Test helper: the report page of an ofile table of `rows` object files (40 to an archive) with its
// total and limit rows, as a report job shows it.

#include <cstdint>
#include <string>

#include "mapfile/report/page_templates.h"
#include "mapfile/report/report_table.h"

namespace pages::testing {

inline std::string big_ofile_page(std::size_t rows) {
  mapfile::ReportTable table;
  table.column_names = {"module", "name", "FLASH", "RAM"};
  auto add_row = [&](mapfile::ReportCell label, std::string module, std::string name,
                     std::uint64_t flash, std::uint64_t ram) {
    table.row_labels.push_back(std::move(label));
    auto& row = table.cells.emplace_back();
    row.emplace_back(std::move(module));
    row.emplace_back(std::move(name));
    row.emplace_back(flash);
    row.emplace_back(ram);
  };
  for (std::uint64_t r = 1; r <= rows; ++r)
    add_row(r, "libpart" + std::to_string(r / 40) + ".a", "mod" + std::to_string(r) + ".o", r * 13,
            r % 97);
  add_row(std::string("total"), "", "", 1, 2);
  add_row(std::string("limit"), "", "", 3, 4);
  return mapfile::report_page(table);
}

}  // namespace pages::testing
