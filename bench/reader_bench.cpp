// The map reader over a large map: reading the text, every section cut and every line pattern.
// The map comes from PARSETOOL_BENCH_MAP (default /tmp/big_200.map; bench/run-benchmarks makes it).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"

namespace {

// Only an unset variable selects the default path, because getenv returns null just in that case.
std::string bench_map_path() {
  const char* path = std::getenv("PARSETOOL_BENCH_MAP");
  return path ? path : "/tmp/big_200.map";
}

// The first call reads the map and later calls return the same string, which lives until the
// program ends, so views cut from it stay valid. A failed read prints its reason and exits with
// status 1, so callers need no check.
const std::string& map_text() {
  static const std::string text = [] {
    auto text = mapfile::read_map_text(bench_map_path());
    if (!text) {
      std::fprintf(stderr, "%s\n", text.reason().c_str());
      std::exit(1);
    }
    return std::move(text).value();
  }();
  return text;
}

// Every cut and every pattern, as the two analyses use them.
std::size_t whole_pass(std::string_view text) {
  using namespace mapfile;
  std::size_t records = 0;
  // The star unwraps the result. What is left can still be empty, so the archive and memory map
  // cuts are tested before their patterns run, and an empty one adds nothing to the sum. The
  // configuration goes to find_regions untested and still wrapped.
  auto archive = *cut_section(text, MarkerSection::archive_members);
  auto memory_map = *cut_section(text, MarkerSection::memory_map);
  auto configuration = *cut_section(text, MarkerSection::memory_configuration);
  records += cross_ref_table_lines(text)->size();
  if (archive) {
    records += find_text_symbol_sizes(*archive)->size();
    records += find_first_symbol_sizes(*archive)->size();
  }
  if (memory_map) {
    records += find_section_entries(*memory_map)->size();
    records += find_fill_entries(*memory_map)->size();
  }
  records += find_regions(configuration)->size();
  return records;
}

void BM_ReadMapText(benchmark::State& state) {
  const std::string path = bench_map_path();
  for (auto _ : state) benchmark::DoNotOptimize(mapfile::read_map_text(path));
  // The text is wanted only for its size here. Asking for it after the loop keeps its own first
  // read out of the timing.
  state.SetBytesProcessed(state.iterations() * map_text().size());
}

void BM_WholePass(benchmark::State& state) {
  const std::string& text = map_text();
  for (auto _ : state) benchmark::DoNotOptimize(whole_pass(text));
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ReadAndWholePass(benchmark::State& state) {
  const std::string path = bench_map_path();
  for (auto _ : state) {
    auto text = mapfile::read_map_text(path);
    benchmark::DoNotOptimize(whole_pass(*text));
  }
  state.SetBytesProcessed(state.iterations() * map_text().size());
}

// Times one finder over one section, which must be present in the map because both wrappers are
// taken off unchecked. The cut is made before the loop, and the byte rate counts the section, not
// the file: 10 iterations over a 50 MB section count as 500 MB, however large the map is.
template <class Find>
void pattern_bench(benchmark::State& state, mapfile::MarkerSection section, Find find) {
  auto text = **mapfile::cut_section(map_text(), section);
  for (auto _ : state) benchmark::DoNotOptimize(find(text));
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_TextSymbolSizes(benchmark::State& s) {
  pattern_bench(s, mapfile::MarkerSection::archive_members, mapfile::find_text_symbol_sizes);
}
void BM_FirstSymbolSizes(benchmark::State& s) {
  pattern_bench(s, mapfile::MarkerSection::archive_members, mapfile::find_first_symbol_sizes);
}
void BM_SectionEntries(benchmark::State& s) {
  pattern_bench(s, mapfile::MarkerSection::memory_map, mapfile::find_section_entries);
}
void BM_FillEntries(benchmark::State& s) {
  pattern_bench(s, mapfile::MarkerSection::memory_map, mapfile::find_fill_entries);
}
void BM_CutSections(benchmark::State& state) {
  const std::string& text = map_text();
  for (auto _ : state) {
    for (auto section : {mapfile::MarkerSection::archive_members, mapfile::MarkerSection::memory_map,
                         mapfile::MarkerSection::memory_configuration})
      benchmark::DoNotOptimize(mapfile::cut_section(text, section));
    // The cross-reference table has a cut function of its own. The four cuts of an iteration count
    // the text once, so the rate is for the whole set.
    benchmark::DoNotOptimize(mapfile::cross_ref_table_lines(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}

}  // namespace

BENCHMARK(BM_ReadMapText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutSections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSymbolSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSymbolSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWholePass)->Unit(benchmark::kMillisecond);

// Peak resident memory of this process so far, in bytes (Linux).
std::size_t peak_rss_bytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  // A longer line arrives in pieces, which does no harm: a piece that does not match is passed
  // over.
  char line[256];
  std::size_t kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %zu kB", &kb) == 1) break;
  std::fclose(status);
  // The kernel's kB is 1024 bytes, so 2048 kB gives 2097152. Without a matching line the result
  // stays 0.
  return kb * 1024;
}

int main(int argc, char** argv) {
  // --once: one read and one whole pass, then the peak memory against the file's size.
  if (argc > 1 && std::string_view(argv[1]) == "--once") {
    const std::string path = bench_map_path();
    auto text = mapfile::read_map_text(path);
    if (!text) return std::fprintf(stderr, "%s\n", text.reason().c_str()), 1;
    // The pass must run before the peak is taken below, so that the figure covers both reading and
    // matching.
    std::size_t records = whole_pass(*text);
    double size = static_cast<double>(text->size());
    std::printf("%s: %.1f MB, %zu records, peak memory %.1f MB (%.2f x the file)\n", path.c_str(),
                size / 1e6, records, peak_rss_bytes() / 1e6, peak_rss_bytes() / size);
    return 0;
  }
  // Initialize takes the library's own flags out of argc and argv, and must come before the run.
  // The --once branch returns earlier and never gets here.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
