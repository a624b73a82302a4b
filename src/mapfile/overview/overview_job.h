#pragma once
// The overview job: reads a map file, makes its overview and hands it to the overview page whole.
// The page starts it on a thread of its own; tests run it directly.
//
// Unlike the report job, a failed overview job says why: the page shows the reason in the words
// the command line uses. Nothing is written to any file.

#include <filesystem>
#include <memory>
#include <string>

#include "mapfile/overview/overview.h"
#include "mapfile/result.h"

namespace mapfile {

// What a finished job hands over: the overview, and the map text it was made from, which the
// why-linked analysis reads when the user asks why a member or symbol is in the map.
struct OverviewResult {
  std::string map_name;  // the map file's name, without its folder
  Overview overview;
  std::shared_ptr<const std::string> map_text;
};

// What an overview job may show on its page. The job calls these on its own thread, in this
// order: show_notice, then either show_overview or show_failure. A page in a window posts each
// call to its GUI thread and applies them in the order they were made.
class OverviewPage {
 public:
  virtual ~OverviewPage() = default;
  virtual void show_notice(std::string text) = 0;
  virtual void show_overview(std::shared_ptr<const OverviewResult> result) = 0;
  virtual void show_failure(std::string reason) = 0;
};

// The notice shown while the job runs: "parsing app.map ...", as on the memory pages.
std::string overview_notice(std::string_view file_name);

class OverviewJob {
 public:
  // `folder` and `file_name` (UTF-8) name the map file.
  OverviewJob(std::shared_ptr<OverviewPage> page, std::string folder, std::string file_name);

  // Runs the job on the calling thread, start to end, and tells the page how it ended. Out of
  // memory is a failure like any other ("not enough memory for the overview of app.map").
  void run();

  // Runs the job once on a detached thread and returns at once; nothing waits for it. When no
  // thread can be started the page is told so.
  static void start(OverviewJob job);

  const std::string& folder() const { return folder_; }
  const std::string& file_name() const { return file_name_; }

 private:
  std::shared_ptr<OverviewPage> page_;
  std::string folder_;
  std::string file_name_;
};

// Why `name` (a member "libc.a(printf.o)" or a symbol) is in the map whose text is `map_text`: what
// `parsetool-cli why` prints for it, or the reason it cannot say. When that fails for a symbol that
// lies in an archive member, `member` (the member's name, else empty) is asked instead, and the
// answer says so. Lines end with LF. Reads the whole map: run it off the GUI thread.
std::string why_it_is_here(std::string_view map_text, std::string_view name,
                           std::string_view member);

}  // namespace mapfile
