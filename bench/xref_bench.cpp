// The cross-reference analysis on a large map, stage by stage and whole.
//
//   xz -dc /work/shared/maps/big_200.map.xz > /tmp/big_200.map
//   PARSETOOL_BENCH_MAP=/tmp/big_200.map build/bin/xref_bench     (or bench/run-benchmarks build)
//
// Without PARSETOOL_BENCH_MAP the map is /tmp/big_200.map.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "mapfile/xref/count_table.h"
#include "mapfile/xref/cross_ref_index.h"
#include "mapfile/xref/cross_ref_rows.h"
#include "mapfile/xref/cross_ref_split.h"
#include "mapfile/xref/cross_ref_trees.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/xref/xref_job.h"

namespace {

// Looked up anew at each call, whereas map_text() keeps the text of its first read.
std::filesystem::path map_path() {
  if (const char* env = std::getenv("PARSETOOL_BENCH_MAP")) return env;
  return "/tmp/big_200.map";
}

// Reads the map once and keeps the outcome, including a failure: null then comes back on each
// later call without another try. have_map() turns that null into a skipped benchmark, so the
// others may dereference the pointer after asking it.
const std::string* map_text() {
  static const std::unique_ptr<std::string> text = [] {
    auto read = mapfile::read_map_text(map_path());
    return read ? std::make_unique<std::string>(std::move(read).value()) : nullptr;
  }();
  return text.get();
}

// The completed rows of the bench map with the texts they view, made once.
struct Rows {
  // Declared first and so destroyed last: the texts outlive the rows that view them.
  mapfile::SplitContents split;
  std::vector<mapfile::SymbolDefinition> definitions;
  mapfile::DefiningFiles defining_files;
  std::vector<mapfile::CrossRefRow> rows;
};

// Needs a readable map, so have_map() must have returned true. The struct is put on the heap first
// and filled in place, and only its pointer is handed out. The texts therefore never move after
// the rows start viewing them; moving a short string could change where its characters lie.
const std::vector<mapfile::CrossRefRow>& rows() {
  static const std::unique_ptr<Rows> made = [] {
    auto r = std::make_unique<Rows>();
    r->split = std::move(mapfile::split_cross_ref_table(*map_text())).value();
    r->definitions = mapfile::read_symbol_definitions(r->split.func);
    r->rows = mapfile::read_cross_ref_rows(r->split.tmp).rows;
    // Completes the rows in place from the definitions, so both must have been read by now. The
    // returned defining files are kept beside the rows for as long as the rows live.
    r->defining_files = mapfile::complete_rows(r->rows, r->definitions);
    return r;
  }();
  return made->rows;
}

// To be called first in each benchmark. SkipWithError only marks the run as failed and does not
// leave the function, so the caller has to return on false. The first call also loads the map,
// before any timed loop starts.
bool have_map(benchmark::State& state) {
  if (map_text()) return true;
  state.SkipWithError(("cannot read " + map_path().string() + " (set PARSETOOL_BENCH_MAP)").c_str());
  return false;
}

// The folder of the intermediate files, removed with the 70 MB they hold when the program ends.
std::filesystem::path scratch_folder() {
  struct Scratch {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "parsetool-xref-bench";
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
      // The overload with an error code does not report a failed removal by throwing, which would
      // end the program if it left a destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  // Made at the first call, so a run that filters out BM_WholeAnalysis creates no folder.
  static const Scratch scratch;
  return scratch.path;
}

// Times the job from the map file on disk to its result, with a new job for each iteration. The
// folder is made before the loop, and the row count is taken after it, so neither adds to the
// time.
void BM_WholeAnalysis(benchmark::State& state) {
  if (!have_map(state)) return;
  auto folder = scratch_folder();
  for (auto _ : state) {
    auto result = mapfile::ReadMapFile(nullptr, map_path().parent_path(),
                                       map_path().filename().string(),
                                       mapfile::IntermediateFiles::in(folder))
                      .run();
    if (!result) state.SkipWithError(result.reason().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.counters["rows"] = static_cast<double>(rows().size());
}

void BM_ReadMapText(benchmark::State& state) {
  if (!have_map(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::read_map_text(map_path()));
}

// Gives one figure for both finders together. The section is cut once, outside the loop, and must
// be present in the map.
void BM_SymbolSizes(benchmark::State& state) {
  if (!have_map(state)) return;
  auto archive = mapfile::cut_section(*map_text(), mapfile::MarkerSection::archive_members);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mapfile::find_text_symbol_sizes(**archive));
    benchmark::DoNotOptimize(mapfile::find_first_symbol_sizes(**archive));
  }
}

void BM_SplittingPass(benchmark::State& state) {
  if (!have_map(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::split_cross_ref_table(*map_text()));
}

// The split is made once and stays alive through the loop, since both readers work on its texts.
// The rows are read again in each iteration because complete_rows changes them: a second round on
// the same rows would start from completed ones.
void BM_ReadBackAndComplete(benchmark::State& state) {
  if (!have_map(state)) return;
  auto split = mapfile::split_cross_ref_table(*map_text());
  for (auto _ : state) {
    auto definitions = mapfile::read_symbol_definitions(split->func);
    auto read = mapfile::read_cross_ref_rows(split->tmp);
    auto defining_files = mapfile::complete_rows(read.rows, definitions);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(defining_files);
  }
}

void BM_Index(benchmark::State& state) {
  if (!have_map(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::CrossRefIndex(rows()));
}

// The index is built before the loop, so the figure holds the counting alone; BM_Index has the
// cost of building it.
void BM_CountTable(benchmark::State& state) {
  if (!have_map(state)) return;
  mapfile::CrossRefIndex index(rows());
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::count_table(index));
}

// Rendering needs the index as well as the table, and both are ready before the timing starts.
void BM_RenderCountTable(benchmark::State& state) {
  if (!have_map(state)) return;
  mapfile::CrossRefIndex index(rows());
  auto table = mapfile::count_table(index);
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::render_count_table(index, table));
}

void BM_Rootlist1(benchmark::State& state) {
  if (!have_map(state)) return;
  mapfile::CrossRefIndex index(rows());
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::build_rootlist1(index));
}

// This tree has one level more than that of BM_Rootlist1: the named file stands above defining
// file, symbol and member.
void BM_Rootlist2(benchmark::State& state) {
  if (!have_map(state)) return;
  mapfile::CrossRefIndex index(rows());
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::build_rootlist2(index));
}

}  // namespace

// Asks for at least two seconds of measuring, since one analysis is long: at 400 ms each, that is
// about five iterations to average over.
BENCHMARK(BM_WholeAnalysis)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadMapText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplittingPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackAndComplete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Index)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCountTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rootlist1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rootlist2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
