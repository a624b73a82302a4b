#pragma once
// The pages that a report job shows in a memory map page's HTML view and writes as the .html file:
// html_head, then html_body with its two placeholders filled, then html_footer. The templates are
// fixed byte for byte, blanks at line ends included; every line ends with LF.

#include <string>
#include <string_view>

#include "mapfile/report/report_table.h"

namespace mapfile {

extern const std::string_view html_head;
extern const std::string_view html_body;  // holds "{table1}" and "{table2}"
extern const std::string_view html_footer;

// html_head + html_body + html_footer, with "{table1}" and "{table2}" replaced by plain
// substitution: the inserted texts are not searched for placeholders again.
std::string fill_page(std::string_view table1, std::string_view table2);

// The page shown while a report is computed: "parsing <file name> ...". The file name is escaped
// like every other text of the page, so a name holding "<" or "&" shows as written.
std::string notice_page(std::string_view file_name);

// The page shown when a job could not make its report: "could not make the report of <file name>:
// <reason>", both escaped.
std::string failure_page(std::string_view file_name, std::string_view reason);

// The report page: the table's HTML with its opening tag given the view's background colour and
// no cell spacing, in the first placeholder.
std::string report_page(const ReportTable& table);

// The report page of a job whose files could not be written (another program holds one open): the
// report stays shown, under "the report of <file name> is shown, but its files were not written:
// <reason>", both escaped.
std::string unwritten_report_page(std::string_view file_name, std::string_view reason,
                                  const ReportTable& table);

}  // namespace mapfile
