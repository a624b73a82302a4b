#pragma once
// ParseMapFile, the memory report job: shows a notice, reads a map file, offers its sort keys,
// computes the report of one kind, shows it as a page and writes it as <stem>.csv, <stem>.html and
// <stem>.txt into an output folder. The memory map pages start it on a thread of its own; the
// command line runs it directly.
//
// A job that fails ends there: its page is told why (the reason, in a user's words, is also what
// it returns), no file after the failing step is written, and the sort choice keeps what the job
// gave it. No dialog. Console lines: "no memory definite address hint" for a map without memory
// regions, and the reader's line for a map read as GB18030 (see notes_to).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mapfile/reader/map_text.h"
#include "mapfile/report/report_files.h"
#include "mapfile/report/report_table.h"
#include "mapfile/result.h"

namespace mapfile {

// What a report job may show on its page. The job calls these on its own thread, in this order:
// show_html (the notice); then, once the map is read, set_sort_keys followed by select_sort_key or
// select_first_sort_key; then show_html (the report). A job that fails calls show_failure last,
// instead of whatever would have come next. A page in a window must post each call to its GUI
// thread and apply them in the order they were made.
class ReportPage {
 public:
  virtual ~ReportPage() = default;
  // Replaces the whole page shown. Lines end with LF.
  virtual void show_html(std::string page) = 0;
  // Replaces the sort choice's entries; none of them is selected afterwards.
  virtual void set_sort_keys(std::vector<std::string> keys) = 0;
  // Selects the entry with this text; selects nothing when no entry has it.
  virtual void select_sort_key(std::string key) = 0;
  virtual void select_first_sort_key() = 0;
  // The job could not make its report: `reason` says why, in the words the command line prints.
  // Replaces the page shown (the notice; the report when one of its files could not be written);
  // the sort choice stays as it is.
  virtual void show_failure(std::string reason) = 0;
};

// What a finished job leaves besides its page: the files it wrote, the report as text, and the
// report itself for other renderings.
struct ReportOutput {
  ReportFiles files;
  std::string text;
  ReportTable table;
};

class ParseMapFile {
 public:
  // `folder` and `file_name` (UTF-8) name the map file; the report files go into `out_dir`. An
  // empty `sort_key` (the page's sort choice had no selection) selects the first key and sorts by
  // "module".
  ParseMapFile(std::shared_ptr<ReportPage> page, std::string folder, std::string file_name,
               ReportKind kind, std::filesystem::path out_dir, std::string sort_key = "module");

  // Where the job says that it read its map as GB18030 (one line, without line end): the console
  // unless changed. Called on the job's thread.
  ParseMapFile& notes_to(ReadNote note) {
    note_ = std::move(note);
    return *this;
  }

  // Runs the job on the calling thread, start to end; a failure reaches the page (show_failure)
  // before run() returns it. Exceptions from the standard library (out of memory, above all) pass
  // through without reaching the page.
  Result<ReportOutput> run();

  // Runs the job once on a detached thread and returns at once. Nothing waits for it and nothing
  // escapes its thread: a failure, or an exception, ends it with show_failure. When no thread can be
  // started, the job does not run.
  static void start(ParseMapFile job);

  // The parameters the job was made with.
  const std::string& folder() const { return folder_; }
  const std::string& file_name() const { return file_name_; }
  ReportKind kind() const { return kind_; }
  const std::filesystem::path& out_dir() const { return out_dir_; }
  const std::string& sort_key() const { return sort_key_; }

 private:
  Result<ReportOutput> make_report();

  std::shared_ptr<ReportPage> page_;
  std::string folder_;
  std::string file_name_;
  ReportKind kind_;
  std::filesystem::path out_dir_;
  std::string sort_key_;
  ReadNote note_;
  bool report_shown_ = false;  // a failure after the report was shown keeps the report
};

}  // namespace mapfile
