// The reader and the memory report on inputs no linker writes, built in memory: a map of one 50 MB
// line (in several shapes that make line patterns backtrack), a 1 MB symbol name, 8 MB of unclosed
// parentheses in a module text, 100 000 memory regions. Each figure is a whole pass: line ends,
// every section cut, every line pattern, and for the report inputs the report of both kinds with
// its three renderings. Throughput should stay near that of a real map (bench/reader_bench.cpp):
// no shape may make a pattern superlinear.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_html.h"
#include "mapfile/report/report_table.h"
#include "mapfile/report/report_text.h"
#include "mapfile/reader/sections.h"

namespace {

using namespace mapfile;

constexpr std::size_t line_bytes = 50'000'000;

// Every cut and every pattern, as the two analyses use them; returns the number of records.
std::size_t whole_pass(std::string text) {
  normalize_line_ends(text);
  std::size_t records = 0;
  auto archive = *cut_section(text, MarkerSection::archive_members);
  auto memory_map = *cut_section(text, MarkerSection::memory_map);
  auto configuration = *cut_section(text, MarkerSection::memory_configuration);
  if (auto table = cross_ref_table_lines(text)) records += table->size();
  if (archive) {
    if (auto found = find_text_symbol_sizes(*archive)) records += found->size();
    if (auto found = find_first_symbol_sizes(*archive)) records += found->size();
  }
  if (memory_map) {
    if (auto found = find_section_entries(*memory_map)) records += found->size();
    if (auto found = find_fill_entries(*memory_map)) records += found->size();
  }
  if (auto found = find_regions(configuration)) records += found->size();
  return records;
}

// The report of both kinds, sorted by every key, rendered three ways; returns the bytes rendered.
std::size_t report_pass(std::string_view text) {
  auto memory_map = cut_section(text, MarkerSection::memory_map);
  auto regions = find_regions(*cut_section(text, MarkerSection::memory_configuration));
  if (!memory_map.ok() || !*memory_map || !regions) return 0;
  auto entries = report_entries(**memory_map);
  if (!entries) return 0;
  const auto columns = region_columns(*regions);
  std::size_t bytes = 0;
  for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
    auto table = compute_report(*entries, columns, kind, "module");
    if (!table) continue;
    bytes += render_csv(*table).size() + render_text(*table).size() + render_html(*table).size();
  }
  return bytes;
}

// One line of `line_bytes`: the markers that open the archive-member part and the memory map, then
// `unit` repeated, then "OUTPUT(" so that both sections span the whole line.
std::string one_line(std::string_view head, std::string_view unit) {
  std::string text = "Archive member included Linker script and memory map ";
  text += head;
  text.reserve(line_bytes + 64);
  while (text.size() < line_bytes) text += unit;
  text += " OUTPUT(x)";
  return text;
}

void BM_OneLineMap(benchmark::State& state, std::string_view head, std::string_view unit) {
  const std::string text = one_line(head, unit);
  std::size_t records = 0;
  for (auto _ : state) benchmark::DoNotOptimize(records = whole_pass(text));
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["records"] = static_cast<double>(records);
}

// Blanks after a function section, no numbers: the greedy name gives back every blank.
BENCHMARK_CAPTURE(BM_OneLineMap, blanks_after_text, ".text.f", " ")->Unit(benchmark::kMillisecond);
// Blanks and tabs after a function section, then two numbers and no module: nothing matches.
BENCHMARK_CAPTURE(BM_OneLineMap, numbers_without_module, ".text.f", " \t 0x0 0x0")
    ->Unit(benchmark::kMillisecond);
// "0x0 " without end: every number starts a section-line attempt.
BENCHMARK_CAPTURE(BM_OneLineMap, numbers_without_end, "", "0x0 ")->Unit(benchmark::kMillisecond);
// One word of 50 MB starting with 0x.
BENCHMARK_CAPTURE(BM_OneLineMap, one_long_word, "0x", "f")->Unit(benchmark::kMillisecond);
// Function sections close together, each name running to the line's end.
BENCHMARK_CAPTURE(BM_OneLineMap, function_sections, "", ".text.a  ")->Unit(benchmark::kMillisecond);
// Fill markers without numbers.
BENCHMARK_CAPTURE(BM_OneLineMap, fill_markers, "", "*fill* ")->Unit(benchmark::kMillisecond);
// Wide characters: CJK text and ideographic spaces (three bytes each).
BENCHMARK_CAPTURE(BM_OneLineMap, ideographic_spaces, ".text.函数", "\u3000")
    ->Unit(benchmark::kMillisecond);

// A map with a 1 MB function name and a 1 MB archive and member name, among a few ordinary lines.
std::string megabyte_name_map() {
  const std::string name(1 << 20, 'n');
  return "Archive member included to satisfy reference by file (symbol)\n\n"
         "lib/lib" + name + ".a(" + name + ".o)  build/main.o (" + name + ")\n\n"
         "Memory Configuration\n\nName Origin Length Attributes\n"
         "FLASH 0x08000000 0x00100000 xr\nRAM 0x20000000 0x00010000 xrw\n\n"
         "Linker script and memory map\n\n"
         " .text." + name + "\n                0x08000000       0x40 lib/lib" + name + ".a(" +
         name + ".o)\n                0x08000000                " + name + "\n"
         " .text.main     0x08000040       0x20 build/main.o\n"
         " .data          0x20000000        0x8 build/main.o\n"
         "OUTPUT(x.elf elf32-littlearm)\n\nCross Reference Table\n\nSymbol File\n" +
         name + " lib/lib" + name + ".a(" + name + ".o)\n                build/main.o\n";
}

void BM_MegabyteName(benchmark::State& state) {
  const std::string text = megabyte_name_map();
  for (auto _ : state) {
    benchmark::DoNotOptimize(whole_pass(text));
    benchmark::DoNotOptimize(report_pass(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MegabyteName)->Unit(benchmark::kMillisecond);

// A module text of 8 MB of unclosed "(": its module name must be found in one pass.
void BM_UnclosedParentheses(benchmark::State& state) {
  const std::string text = "Attributes\nFLASH 0x0 0xffffffff xr\n\nLinker script and memory map\n"
                           " .text 0x0 0x4 lib/x" +
                           std::string(8'000'000, '(') + ".a\nOUTPUT(x)\n";
  for (auto _ : state) {
    benchmark::DoNotOptimize(whole_pass(text));
    benchmark::DoNotOptimize(report_pass(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_UnclosedParentheses)->Unit(benchmark::kMillisecond);

// Regions of 4 KB side by side and an input section in every hundredth, from ten objects.
std::string many_regions_map(std::size_t regions) {
  std::string text = "Memory Configuration\n\nName Origin Length Attributes\n";
  std::string memory_map;
  char line[128];
  for (std::size_t i = 0; i < regions; ++i) {
    std::snprintf(line, sizeof line, "R%zu 0x%zx 0x1000 rw\n", i, 0x10000000 + i * 0x1000);
    text += line;
    if (i % 100 == 0) {
      std::snprintf(line, sizeof line, " .data 0x%zx 0x10 build/m%zu.o\n",
                    0x10000000 + i * 0x1000, i * 10 / regions);
      memory_map += line;
    }
  }
  return text + "\nLinker script and memory map\n\n" + memory_map + "OUTPUT(x)\n";
}

void BM_ManyRegions(benchmark::State& state) {
  const std::string text = many_regions_map(static_cast<std::size_t>(state.range(0)));
  std::size_t rendered = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(whole_pass(text));
    benchmark::DoNotOptimize(rendered = report_pass(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["rendered_MB"] = static_cast<double>(rendered) / 1e6;
}
BENCHMARK(BM_ManyRegions)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
