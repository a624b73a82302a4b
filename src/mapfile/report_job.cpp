/*
 * Takes one linker map from file to finished report: read the text, cut out its sections, compute
 * the table, show it on the page, then write it as CSV, HTML and text. Each step needs the one
 * before, and the first failure ends the run with its reason. A job can run in the caller's thread
 * or, through start, on a detached one that owns it.
 */
#include "mapfile/report_job.h"

#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "mapfile/console.h"
#include "mapfile/map_text.h"
#include "mapfile/output_file.h"
#include "mapfile/page_templates.h"
#include "mapfile/path_text.h"
#include "mapfile/report_csv.h"
#include "mapfile/report_text.h"
#include "mapfile/sections.h"

namespace mapfile {
ParseMapFile::ParseMapFile(std::shared_ptr<ReportPage> page, std::string folder,
                           std::string file_name, ReportKind kind, std::filesystem::path out_dir,
                           std::string sort_key)
    : page_(std::move(page)),
      folder_(std::move(folder)),
      file_name_(std::move(file_name)),
      kind_(kind),
      out_dir_(std::move(out_dir)),
      sort_key_(std::move(sort_key)) {}

Result<ReportOutput> ParseMapFile::run() {
  page_->show_html(notice_page(file_name_));

  const std::filesystem::path map_path =
      folder_.empty() ? utf8_path(file_name_) : utf8_path(folder_) / utf8_path(file_name_);
  auto text = read_map_text(map_path);
  if (!text) return text.failure();

  auto memory_map = cut_section(*text, MarkerSection::memory_map);
  if (!memory_map) return memory_map.failure();
  // Two levels: the Result fails when cutting fails, while an empty optional inside it means the
  // section is absent.
  if (!*memory_map)
    return Failure{path_text(map_path) +
                   " has no memory map (no \"Linker script and memory map\" section)"};

  auto configuration = cut_section(*text, MarkerSection::memory_configuration);
  if (!configuration) return configuration.failure();
  auto regions = find_regions(*configuration);
  if (!regions) return Failure{path_text(map_path) + ": " + regions.reason()};
  // Only a map without any region stops here; one whose regions are all dropped by region_columns
  // still gets a report, just without region columns.
  if (regions->empty()) {
    console_message("no memory definite address hint");
    return Failure{path_text(map_path) +
                   " has no memory regions (no region lines under \"Memory "
                   "Configuration\")"};
  }

  auto entries = report_entries(**memory_map);
  if (!entries) return Failure{path_text(map_path) + ": " + entries.reason()};

  const std::vector<MemoryRegion> columns = region_columns(*regions);
  page_->set_sort_keys(sort_keys(columns));
  if (sort_key_.empty())
    page_->select_first_sort_key();
  else
    page_->select_sort_key(sort_key_);

  // sort_keys puts "module" first, so this default matches the first key selected on the page.
  const std::string effective_key = sort_key_.empty() ? "module" : sort_key_;
  auto table = compute_report(*entries, columns, kind_, effective_key);
  if (!table) return table.failure();

  // The map text and the entries are done with: a big map's memory goes back before rendering.
  text = std::string();
  // The table holds its own copies of the module and member names, so it stays valid without the
  // entries.
  entries = std::vector<SectionEntry>();

  std::string page = report_page(*table);
  page_->show_html(page);

  ReportOutput output{report_files(out_dir_, file_name_), render_text(*table)};
  const std::string csv = render_csv(*table);
  table = ReportTable();

  // Taken only after rendering, so jobs wait for each other just while writing, and one job's
  // three files are written without another's in between.
  std::lock_guard lock(report_files_mutex());
  for (auto [path, content] : {std::pair{&output.files.csv, std::string_view(csv)},
                               std::pair{&output.files.html, std::string_view(page)},
                               std::pair{&output.files.txt, std::string_view(output.text)}}) {
    // A failed write skips the remaining files, but the page already shows the report.
    if (Status written = write_output_file(*path, content); !written) return written.failure();
  }
  return output;
}

void ParseMapFile::start(ParseMapFile job) {
  try {
    // The thread owns the job, and with it a share of the page, so the caller need not outlive it.
    // Exceptions must be caught inside, since one leaving a thread's function terminates the
    // program.
    std::thread([job = std::move(job)]() mutable {
      try {
        (void)job.run();
      } catch (const std::bad_alloc&) {
        // Out of memory on a huge map: the job ends quietly, the page keeps what it showed.
      } catch (const std::exception&) {
      } catch (...) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread could be started: like any failed job, this one ends without a word.
  }
}

}  // namespace mapfile
