#pragma once
// The three files of a memory usage report, in the output folder (the tool's `map` folder, or the
// command line's --out): the stem of the map file's name followed by ".csv", ".html" and ".txt".
// Both report kinds write the same three names, so the last report of a map file is what they hold.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace mapfile {

// The file name without its last extension: the text before the last ".", unless nothing but dots
// stands before that "." (".map", "..map": then the whole name); a name without "." is its own
// stem.
std::string file_stem(std::string_view file_name);

struct ReportFiles {
  std::filesystem::path csv, html, txt;  // written in this order
};

ReportFiles report_files(const std::filesystem::path& out_dir, std::string_view map_file_name);

// Held by a report job while it writes its three files, so that they always hold the complete
// output of one job, the last to write. One lock for the whole process: jobs are few and the three
// writes are short.
std::mutex& report_files_mutex();

}  // namespace mapfile
