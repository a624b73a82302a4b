#pragma once
// The cross-reference job `ReadMapFile`: reads one map file, writes the three intermediate files and
// builds the data set of the cross-reference page. The page and the command line run the same code.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mapfile/reader/map_text.h"
#include "mapfile/xref/count_table.h"
#include "mapfile/xref/cross_ref_data_set.h"
#include "mapfile/xref/intermediate_files.h"
#include "mapfile/result.h"

namespace mapfile {

// What a cross-reference job may show. The calls come from the job's own thread, in this order: the
// placeholder first, then the finished data set when the analysis succeeds, or the reason when it
// fails. An implementation posts them to the thread that owns its controls, to be applied in the
// order they were made; it must never block the job on that thread.
class CrossRefPage {
 public:
  virtual ~CrossRefPage() = default;
  // Before the map file is opened: both trees show only their placeholder roots.
  virtual void show_placeholder() = 0;
  // The analysis is complete; the page takes the data set as it is.
  virtual void show_data_set(std::shared_ptr<const CrossRefDataSet> data_set) = 0;
  // The analysis failed: `reason` says why, in the words the command line prints.
  virtual void show_failure(std::string reason) = 0;
};

// The outcome of one analysis: the page's data set and, when asked for, the lines of the count table
// that went to map_file_parse.
struct CrossRefAnalysis {
  std::shared_ptr<const CrossRefDataSet> data_set;
  std::vector<CountRow> count_rows;
};

class ReadMapFile {
 public:
  // `frame` may be null (the command line shows nothing). `filename` is UTF-8, without folder;
  // `files` are the intermediate files to write.
  ReadMapFile(std::shared_ptr<CrossRefPage> frame, const std::filesystem::path& filedir,
              std::string filename, IntermediateFiles files);

  // The job body, on the calling thread. Every early end is a failure with its reason; then the
  // page saw the placeholder and then the reason. Throws nothing.
  Result<CrossRefAnalysis> run();

  // Where the job says that it read its map as GB18030 (one line, without line end): the console
  // unless changed. Called on the job's thread.
  ReadMapFile& notes_to(ReadNote note) {
    note_ = std::move(note);
    return *this;
  }

  // Makes run() return the count table's lines as well (the page has no use for them).
  ReadMapFile& keep_count_rows(bool keep = true) {
    keep_count_rows_ = keep;
    return *this;
  }

  // Runs run() on a detached thread that owns the job. Nothing waits for it; its failure reaches
  // only the page.
  void start() &&;

  const std::string& filename() const { return filename_; }
  const std::filesystem::path& filepath() const { return filepath_; }

 private:
  Result<CrossRefAnalysis> analyse();

  std::shared_ptr<CrossRefPage> frame_;
  std::string filename_;
  std::filesystem::path filepath_;
  IntermediateFiles files_;
  bool keep_count_rows_ = false;
  ReadNote note_;
};

}  // namespace mapfile
