#pragma once
// How a report job reaches a memory map page: each ReportPage call the job makes on its own thread
// is posted to the GUI thread (CallAfter on the application object) and applied there to the page's
// controls, in the order the job made the calls. A job never touches a widget itself.
//
// The job may outlive the page (the user closes nothing, but a test or a future layout may destroy
// a page while its job runs). Posted calls therefore reach the page through a PageLink that the
// page clears in its destructor; both the clearing and every posted call run on the GUI thread, so
// a call posted for a destroyed page finds the link empty and does nothing.

#include <memory>
#include <string>

#include "mapfile/report/report_job.h"

namespace pages {

class PageMap;

struct PageLink {
  PageMap* page = nullptr;  // read and written on the GUI thread only
};

// A ReportPage for one job, any thread: see above. `file_name` (UTF-8) is the job's map file, which
// the page of a failed job names.
std::shared_ptr<mapfile::ReportPage> posted_report_page(std::shared_ptr<PageLink> link,
                                                       std::string file_name);

}  // namespace pages
