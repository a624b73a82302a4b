/*
 * Turns a map file into an overview on a thread of its own and tells the page the outcome. run()
 * goes through reading and analysis in turn; the first step that fails supplies the reason shown.
 * The map text is handed over with the overview, so that why_it_is_here() can later be asked about
 * a cell without reading the file again.
 */
#include "mapfile/overview/overview_job.h"

#include <new>
#include <system_error>
#include <thread>

#include "mapfile/compare/why_linked.h"
#include "mapfile/output/console.h"
#include "mapfile/output/path_text.h"
#include "mapfile/reader/map_text.h"

namespace mapfile {

std::string overview_notice(std::string_view file_name) {
  return "parsing " + std::string(file_name) + " ...";
}

OverviewJob::OverviewJob(std::shared_ptr<OverviewPage> page, std::string folder,
                         std::string file_name)
    : page_(std::move(page)), folder_(std::move(folder)), file_name_(std::move(file_name)) {}

void OverviewJob::run() {
  page_->show_notice(overview_notice(file_name_));
  std::string reason;
  try {
    const std::filesystem::path path = utf8_path(folder_) / utf8_path(file_name_);
    // A map read as GB18030 is said on the console, as the other jobs say it.
    auto text = read_map_text(path, [](const std::string& line) { console_message(line); });
    if (!text) {
      reason = text.reason();
    } else {
      auto overview = make_overview(*text, path);
      if (!overview) {
        reason = overview.reason();
      } else {
        auto result = std::make_shared<OverviewResult>();
        result->map_name = file_name_;
        result->overview = std::move(overview).value();
        // The text is moved out only now, after make_overview() has read it.
        result->map_text = std::make_shared<const std::string>(std::move(text).value());
        page_->show_overview(std::move(result));
        // Returns here because everything that reaches the end of the function is reported as a
        // failure.
        return;
      }
    }
  } catch (const std::bad_alloc&) {
    reason = "not enough memory for the overview of " + file_name_;
  }
  page_->show_failure(std::move(reason));
}

void OverviewJob::start(OverviewJob job) {
  // A second owner of the page, taken before the job is moved into the thread's function. If the
  // thread cannot start, job.page_ is already empty and the failure could not be shown through it.
  std::shared_ptr<OverviewPage> page = job.page_;
  try {
    std::thread([job = std::move(job)]() mutable {
      try {
        job.run();
      } catch (...) {
        // run() turns every failure into a reason; nothing else may escape the thread.
      }
    }).detach();
  } catch (const std::system_error&) {
    page->show_failure("no thread could be started for the overview");
  }
}

std::string why_it_is_here(std::string_view map_text, std::string_view name,
                           std::string_view member) {
  auto answer = why_linked(map_text, name);
  if (answer) return format_why_answer(name, *answer, false);
  std::string out = answer.reason() + "\n";
  // Asking about the member helps only if there is one and it is not the name that just failed.
  if (member.empty() || member == name) return out;
  auto member_answer = why_linked(map_text, member);
  if (!member_answer) return out + member_answer.reason() + "\n";
  return out + std::string(name) + " lies in " + std::string(member) + ":\n" +
         format_why_answer(member, *member_answer, false);
}

}  // namespace mapfile
