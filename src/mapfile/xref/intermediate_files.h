#pragma once
// The three intermediate files of the cross-reference analysis, and the one lock over them.
//
// Every cross-reference job of the process writes the same three files, and two of them are read
// back by the job that wrote them; so a job holds `intermediate_files_mutex()` from before it creates
// map_file_tmp and map_file_func until map_file_parse is written, or until it ends early.

#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>

#include "mapfile/result.h"

namespace mapfile {

struct IntermediateFiles {
  std::filesystem::path tmp;    // map_file_tmp.txt: every table line led by its symbol
  std::filesystem::path func;   // map_file_func.txt: the defining lines of the table
  std::filesystem::path parse;  // map_file_parse.txt: the count table, for the user

  // The three files in `folder` under their fixed names.
  static IntermediateFiles in(const std::filesystem::path& folder);
};

// The process-wide lock over the intermediate files, whichever folder they are in.
std::mutex& intermediate_files_mutex();

// The platform's text line end: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view native_line_end = "\r\n";
#else
inline constexpr std::string_view native_line_end = "\n";
#endif

// Creates `path` anew (replacing what was there) and writes `text`, whose lines end with LF, with
// the platform's line ends. Fails with the reason when the file cannot be created or written.
Status write_text_file(const std::filesystem::path& path, std::string_view text);

// write_text_file() for a text made part by part, so that it need not be held whole: `make` hands
// each part in turn to the writer it is given, which returns false once writing has failed (`make`
// may then stop). The file holds the parts one after the other.
using TextPartWriter = std::function<bool(std::string_view part)>;
Status write_text_file_in_parts(const std::filesystem::path& path,
                                const std::function<void(const TextPartWriter&)>& make);

}  // namespace mapfile
