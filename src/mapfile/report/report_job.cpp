/*
 * Runs one report from map file to saved files. make_report does the work as a chain of steps,
 * each returning its failure at once, and reports progress to the page on the way; run wraps it
 * and passes a failure on to the page. start moves a whole job into a detached thread and turns
 * exceptions from it into a message on the page. Jobs share the lock for the report files, taken
 * only once everything is rendered.
 */
#include "mapfile/report/report_job.h"

#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "mapfile/output/console.h"
#include "mapfile/report/map_usage.h"
#include "mapfile/output/output_file.h"
#include "mapfile/report/page_templates.h"
#include "mapfile/output/path_text.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_text.h"

namespace mapfile {
ParseMapFile::ParseMapFile(std::shared_ptr<ReportPage> page, std::string folder,
                           std::string file_name, ReportKind kind, std::filesystem::path out_dir,
                           std::string sort_key)
    : page_(std::move(page)),
      folder_(std::move(folder)),
      file_name_(std::move(file_name)),
      kind_(kind),
      out_dir_(std::move(out_dir)),
      sort_key_(std::move(sort_key)),
      note_([](const std::string& line) { console_message(line); }) {}

Result<ReportOutput> ParseMapFile::run() {
  Result<ReportOutput> output = make_report();
  // Once the report is up, make_report has already put a failed write on the page together with
  // the table, and show_failure would replace that.
  if (!output && !report_shown_) page_->show_failure(output.reason());
  return output;
}

Result<ReportOutput> ParseMapFile::make_report() {
  page_->show_html(notice_page(file_name_));

  const std::filesystem::path map_path =
      folder_.empty() ? utf8_path(file_name_) : utf8_path(folder_) / utf8_path(file_name_);
  auto usage = read_map_usage(map_path, note_);
  if (!usage) return usage.failure();
  if (usage->regions.empty()) {
    console_message("no memory definite address hint");
    return no_memory_regions(map_path);
  }

  const std::vector<MemoryRegion> columns = region_columns(usage->regions);
  // The keys go out before the table is computed, so a sort key the map lacks still leaves the
  // user a filled choice to pick from.
  page_->set_sort_keys(sort_keys(columns));
  if (sort_key_.empty())
    page_->select_first_sort_key();
  else
    page_->select_sort_key(sort_key_);

  const std::string effective_key = sort_key_.empty() ? "module" : sort_key_;
  auto table = compute_report(usage->entries, columns, kind_, effective_key);
  if (!table) return table.failure();

  // The entries are done with: a big map's memory goes back before rendering.
  usage = MapUsage();

  std::string page = report_page(*table);
  page_->show_html(page);
  report_shown_ = true;

  ReportOutput output{report_files(out_dir_, file_name_), render_text(*table), {}};
  const std::string csv = render_csv(*table);
  // The move empties the table, so it has to come after the page, the text and the CSV are
  // rendered from it.
  output.table = std::move(table).value();

  std::lock_guard lock(report_files_mutex());
  // The pairs only point at the paths and the three strings, which stay alive and unchanged until
  // the loop ends.
  for (auto [path, content] : {std::pair{&output.files.csv, std::string_view(csv)},
                               std::pair{&output.files.html, std::string_view(page)},
                               std::pair{&output.files.txt, std::string_view(output.text)}}) {
    if (Status written = write_output_file(*path, content); !written) {
      // The report is right and stays shown; the user learns that its files were not saved.
      page_->show_html(unwritten_report_page(file_name_, written.reason(), output.table));
      return written.failure();
    }
  }
  return output;
}

void ParseMapFile::start(ParseMapFile job) {
  try {
    std::thread([job = std::move(job)]() mutable {
      // Out of memory on a huge map, above all: the page is told so, and nothing leaves the thread.
      auto tell_page = [&](std::string reason) {
        // The page itself may be what throws, and an exception leaving a thread's function ends
        // the process, so a second one from here is dropped.
        try {
          job.page_->show_failure(std::move(reason));
        } catch (...) {
        }
      };
      try {
        (void)job.run();
      } catch (const std::bad_alloc&) {
        tell_page("not enough memory for the report of " + job.file_name_);
      } catch (const std::exception& e) {
        tell_page("the report of " + job.file_name_ + " stopped: " + e.what());
      } catch (...) {
        tell_page("the report of " + job.file_name_ + " stopped");
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread could be started: the job does not run, and its page shows what it showed.
  }
}

}  // namespace mapfile
