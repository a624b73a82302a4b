#include "mapfile/xref/xref_job.h"

#include <algorithm>
#include <exception>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "mapfile/output/console.h"
#include "mapfile/output/path_text.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/reader/whitespace.h"
#include "mapfile/xref/count_table.h"
#include "mapfile/xref/cross_ref_index.h"
#include "mapfile/xref/cross_ref_rows.h"
#include "mapfile/xref/cross_ref_split.h"
#include "mapfile/xref/cross_ref_trees.h"

namespace mapfile {
namespace {

// Why a line of the table gave a row without a file. `tmp_line` is the 1-based line of
// map_file_tmp, which holds the table's lines one for one.
Failure describe_line_without_file(std::string_view map_text, const std::string& filename,
                                   std::size_t tmp_line) {
  auto table = cross_ref_table_lines(map_text);
  if (!table || tmp_line == 0 || tmp_line > table->size())
    return Failure{"a line of the cross-reference table of " + filename + " names no file"};
  std::string_view line = (*table)[tmp_line - 1];
  std::size_t lines_before_table = static_cast<std::size_t>(
      std::count(map_text.data(), (*table)[0].data(), '\n'));
  std::string where = "line " + std::to_string(lines_before_table + tmp_line) + " of " + filename;
  if (split_space(line).empty())
    return Failure{"a blank line inside the cross-reference table at " + where +
                   ": every line of the table must name a file"};
  const bool after_a_symbol =
      std::any_of(table->begin(), table->begin() + static_cast<std::ptrdiff_t>(tmp_line - 1),
                  [](std::string_view l) { return split_space(l).size() == 2; });
  if (!after_a_symbol)
    return Failure{where + " names a file before the first symbol of the cross-reference table"};
  return Failure{where + " cannot be read as a symbol and a file (its fields are not separated "
                         "by blanks or tabs)"};
}

}  // namespace

ReadMapFile::ReadMapFile(std::shared_ptr<CrossRefPage> frame, const std::filesystem::path& filedir,
                         std::string filename, IntermediateFiles files)
    : frame_(std::move(frame)),
      filename_(std::move(filename)),
      filepath_(filedir / utf8_path(filename_)),
      files_(std::move(files)),
      note_([](const std::string& line) { console_message(line); }) {}

Result<CrossRefAnalysis> ReadMapFile::run() {
  auto analysis = [&]() -> Result<CrossRefAnalysis> {
    try {
      return analyse();
    } catch (const std::bad_alloc&) {
      return Failure{"not enough memory to analyse " + filename_};
    } catch (const std::exception& e) {
      return Failure{"the analysis of " + filename_ + " stopped: " + e.what()};
    }
  }();
  if (!analysis && frame_) {
    try {
      frame_->show_failure(analysis.reason());
    } catch (...) {
      // The reason is returned all the same.
    }
  }
  return analysis;
}

void ReadMapFile::start() && {
  try {
    std::thread([job = std::move(*this)]() mutable {
      try {
        (void)job.run();
      } catch (...) {
        // run() reports through its result; nothing may leave the thread.
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the analysis does not run, as if it had failed at once.
  }
}

namespace {

// `sizes` viewing copies of their texts in `texts`. A module names many sections: it is kept once.
std::vector<SymbolSizeView> kept_in(const std::vector<SymbolSizeView>& sizes, TextStore& texts,
                                    SharedTexts& modules) {
  std::vector<SymbolSizeView> kept;
  kept.reserve(sizes.size());
  for (const SymbolSizeView& s : sizes)
    kept.push_back({texts.add(s.func), texts.add(s.address), s.size, modules.add(s.module)});
  return kept;
}

}  // namespace

// The job's stages use both cores of a small machine: the symbol sizes are found while the table is
// split, the intermediate files are written while the rows are indexed, and the two tree models are
// built side by side. The results, the files and the order of failures are those of one stage after
// the other: nothing is written before the sizes are known to be read, and a file that cannot be
// written ends the job before the next one is begun and before anything is posted.
//
// Memory: the map text goes as soon as the table is split and the sizes are found, the split texts
// and the rows as soon as they are indexed; what the data set keeps views its own store of texts.
Result<CrossRefAnalysis> ReadMapFile::analyse() {
  if (frame_) frame_->show_placeholder();

  auto map_text = read_map_text(filepath_, note_);
  if (!map_text) return map_text.failure();
  std::string text = std::move(map_text).value();

  auto archive = cut_section(text, MarkerSection::archive_members);
  if (!archive) return archive.failure();
  if (!*archive)
    return Failure{filename_ + " has no archive-member part (\"Archive member included\" up to "
                               "\"OUTPUT(\"), so it cannot be analysed"};

  auto sizes_found = std::async(std::launch::async, find_symbol_size_views, **archive);
  auto split = split_cross_ref_table(text);
  auto sizes = sizes_found.get();
  if (!sizes) return Failure{"a symbol size in " + filename_ + ": " + sizes.reason()};
  if (!split) return split.failure();

  auto data_set = std::make_shared<CrossRefDataSet>();
  auto texts = std::make_shared<TextStore>();
  data_set->filename = filename_;
  {
    SharedTexts modules(*texts);
    data_set->text_symbol_sizes = kept_in(sizes->text, *texts, modules);
    std::vector<SymbolSizeView>().swap(sizes->text);
    data_set->first_symbol_sizes = kept_in(sizes->first, *texts, modules);
    std::vector<SymbolSizeView>().swap(sizes->first);
  }

  CrossRefAnalysis analysis;
  std::optional<CrossRefIndex> index;
  std::future<Rootlist2> rootlist2_built;
  {
    // From creating map_file_tmp until map_file_parse is written, no other job may touch the files.
    std::unique_lock lock(intermediate_files_mutex());
    // The files hold the split text as it is; the rows are read from that text, which is what
    // reading the files back would give (their line ends turned back into LF). Reading undoes
    // doubled quotation marks in place, which the files must not see: a text that has any (a C++
    // name with a quotation mark, rare) is read from a copy, any other only read, while the files
    // are written.
    auto written = std::async(std::launch::async, [&] {
      if (auto tmp = write_text_file(files_.tmp, split->tmp); !tmp) return tmp;
      return write_text_file(files_.func, split->func);
    });
    if (split->line_without_file) {
      if (auto files = written.get(); !files) return files.failure();
      return describe_line_without_file(text, filename_, split->line_without_file);
    }
    // Nothing from here on needs the map text. (The table gives tmp a line for each of its own.)
    const bool no_table = split->tmp.empty();
    std::string().swap(text);

    std::string func_copy, tmp_copy;  // the split texts with doubled quotation marks, if any
    auto readable = [](std::string& split_text, std::string& copy) -> std::string& {
      if (split_text.find("\"\"") == std::string::npos) return split_text;
      copy = split_text;
      return copy;
    };
    data_set->symbol_definitions = read_symbol_definitions(readable(split->func, func_copy));
    DefiningFiles defining_files = defining_files_of(data_set->symbol_definitions);
    RowCompleter completer(defining_files);
    std::string& tmp_text = readable(split->tmp, tmp_copy);
    CrossRefIndex::Builder rows(line_count(tmp_text));
    const std::size_t line_without_file =
        for_each_cross_ref_row(tmp_text, [&](const CrossRefRow& read) {
          CrossRefRow row = read;
          if (completer.complete(row)) rows.add(row);
        });
    if (auto files = written.get(); !files) return files.failure();
    // The splitting pass finds every such line first; this one only keeps its promise.
    if (line_without_file)
      return Failure{"a line of the cross-reference table of " + filename_ + " names no file"};
    if (rows.size() == 0) {
      if (no_table)
        return Failure{filename_ + " has no cross-reference table (link with -Wl,--cref)"};
      return Failure{"the cross-reference table of " + filename_ + " defines no symbol"};
    }

    index.emplace(std::move(rows).finish());
    index->move_texts_to(*texts);
    // The index holds its own copies now: the split texts and the defining files go before the
    // trees are built.
    std::string().swap(split->tmp);
    std::string().swap(split->func);
    std::string().swap(func_copy);
    std::string().swap(tmp_copy);
    DefiningFiles().swap(defining_files);

    rootlist2_built = std::async(std::launch::async, [&index] { return build_rootlist2(*index); });
    std::vector<CountEntry> count = count_table(*index);
    Status parse = write_text_file_in_parts(files_.parse, [&](const TextPartWriter& write) {
      render_count_table(*index, count, write);
    });
    if (!parse) return parse.failure();
    if (keep_count_rows_) analysis.count_rows = count_rows(*index, count);
  }

  data_set->rootlist1 = build_rootlist1(*index);
  Rootlist2 rootlist2 = rootlist2_built.get();
  data_set->rootlist2 = std::move(rootlist2.model);
  data_set->dict_file = std::move(rootlist2.dict_file);
  data_set->texts = std::move(texts);

  analysis.data_set = std::move(data_set);
  if (frame_) frame_->show_data_set(analysis.data_set);
  return analysis;
}

}  // namespace mapfile
