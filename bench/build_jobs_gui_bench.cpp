// Figures for the build page: how fast an SDK archive is extracted, how fast a child's output is
// read and decoded, and how many console lines per second the log takes in (a verbose build must
// not outrun the window). The log benchmark needs a display (xvfb-run -a); without one it is left
// out. The large archive member is the map named by PARSETOOL_BENCH_MAP (default
// /tmp/big_200.map; bench/run-benchmarks unpacks it).

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "build/child_process.h"
#include "build/output_text.h"
#include "build/redirect_text.h"
#include "build/zip_archive.h"
#include "build/zip_test_support.h"
#include "mapfile/output/console.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "parsetool-bench-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return folder;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Extracts every member of `zip` into a fresh folder per iteration.
void extract(benchmark::State& state, const fs::path& zip, std::uint64_t bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path target = bench_folder() / "tree";
    fs::remove_all(target);
    state.ResumeTiming();
    auto archive = build::ZipArchive::open(zip);
    if (!archive) {
      state.SkipWithError(archive.reason().c_str());
      return;
    }
    for (std::uint64_t i = 0; i < archive->size(); ++i)
      if (!archive->extract(i, target)) state.SkipWithError("a member failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ExtractLargeMember(benchmark::State& state) {
  const char* env = std::getenv("PARSETOOL_BENCH_MAP");
  const fs::path map = env ? env : "/tmp/big_200.map";
  static const fs::path zip = bench_folder() / "large.zip";
  static std::string content;
  if (!fs::exists(zip)) {
    content = read_all(map);
    if (content.empty()) {
      state.SkipWithError(("no map at " + map.string()).c_str());
      return;
    }
    build::testing::write_zip(
        zip, {{.name = "sdk/out/app.map", .data = content, .method = ZIP_CM_DEFLATE}});
  }
  extract(state, zip, content.size());
}
BENCHMARK(BM_ExtractLargeMember)->Unit(benchmark::kMillisecond)->UseRealTime();

// An SDK-like archive: 2,000 source files of 4 KiB in 100 folders.
void BM_ExtractManySmallMembers(benchmark::State& state) {
  static const fs::path zip = bench_folder() / "small.zip";
  constexpr std::uint64_t files = 2000, size = 4096;
  if (!fs::exists(zip)) {
    std::vector<build::testing::ZipMember> members;
    for (std::uint64_t i = 0; i < files; ++i)
      members.push_back(
          {.name = "sdk/module" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".c",
           .data = std::string(size, static_cast<char>('a' + i % 26)),
           .method = ZIP_CM_DEFLATE});
    build::testing::write_zip(zip, members);
  }
  extract(state, zip, files * size);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files));
}
BENCHMARK(BM_ExtractManySmallMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

// A child writing 200,000 compiler-like lines, read and decoded as the build job does.
void BM_ChildOutputLines(benchmark::State& state) {
  constexpr int lines = 200000;
  std::size_t decoded = 0;
  int count = 0;
  for (auto _ : state) {
    auto child = build::ChildProcess::start(
        {"awk",
         "BEGIN { for (i = 1; i <= 200000; i++) "
         "printf \"  gcc -c -O2 -o build/obj%d.o src/file%d.c\\n\", i, i }"});
    if (!child) {
      state.SkipWithError(child.reason().c_str());
      return;
    }
    child->read_lines([&](build::OutputStream, std::string_view line) {
      decoded += build::output_line_text(line).size();
      ++count;
    });
  }
  if (count != lines * static_cast<int>(state.iterations())) state.SkipWithError("lines missing");
  benchmark::DoNotOptimize(decoded);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}
BENCHMARK(BM_ChildOutputLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console lines through the log sink into a real log, until all of them are shown. The log starts
// each round with `state.range(0)` lines already in it, as after a long build.
void BM_LogLines(benchmark::State& state) {
  constexpr int lines = 2000;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "log", wxDefaultPosition, wxSize(1000, 600));
  auto* log = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(900, 500),
                             wxTE_RICH | wxTE_MULTILINE | wxHSCROLL);
  frame->Show();
  auto previous = mapfile::install_console_sink(std::make_shared<build::RedirectText>(log));
  wxEventLoopGuarantor loop;
  const std::string text =
      "arm-none-eabi-gcc -c -O2 -mcpu=cortex-m4 -o build/obj/file.o src/file.c";
  for (auto _ : state) {
    state.PauseTiming();
    log->Clear();
    wxString filler;
    for (int i = 0; i < state.range(0); ++i) filler << text << "\n";
    log->AppendText(filler);
    // Lets the text view lay out the filler now, outside the timing.
    for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
    const long expected = log->GetLastPosition() + lines * static_cast<long>(text.size() + 1);
    state.ResumeTiming();
    for (int i = 0; i < lines; ++i) mapfile::console_message(text);
    while (log->GetLastPosition() < expected) wxTheApp->Yield(true);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  mapfile::install_console_sink(previous);
  frame->Destroy();
  wxTheApp->Yield(true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bool gui = false;
  if (std::getenv("DISPLAY")) {
    wxApp::SetInstance(new wxApp);
    int wx_argc = 1;
    gui = wxEntryStart(wx_argc, argv) && wxTheApp->CallOnInit();
  }
  if (gui)
    benchmark::RegisterBenchmark("BM_LogLines", BM_LogLines)
        ->Arg(0)
        ->Arg(50000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  else
    std::fprintf(stderr, "no display: the log benchmark is left out (run under xvfb-run -a)\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gui) wxEntryCleanup();
  std::error_code ignored;
  fs::remove_all(bench_folder(), ignored);
  return 0;
}
