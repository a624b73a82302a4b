// The cross-reference page on a large map, in a real window: how long the GUI thread is busy
// showing a data set, expanding branches, and searching the left tree. Prints figures; run it
// under a display:
//
//   xvfb-run -a build/bin/xref_page_gui_bench [MAPFILE]    (default: $PARSETOOL_BENCH_MAP,
//                                                          then /tmp/big_200.map)
//
// Without a display it says so and exits with status 0, so that bench/run-benchmarks goes on.

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "mapfile/xref/cross_ref_details.h"
#include "mapfile/xref/xref_job.h"
#include "pages/page_map1.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs `step` on the GUI thread and then lets the window process what it caused (layout, painting)
// until the event queue is empty: the time the user waits for a responsive window.
double time_step(const std::function<void()>& step) {
  auto start = Clock::now();
  step();
  wxTheApp->Yield(true);
  return ms_since(start);
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path map = "/tmp/big_200.map";
  if (const char* env = std::getenv("PARSETOOL_BENCH_MAP")) map = env;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') map = argv[i];  // options meant for Google Benchmark are ignored

  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv)) {
    std::printf("xref_page_gui_bench: needs a display (run it under xvfb-run -a); skipped\n");
    return 0;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxTheApp->CallOnInit();
  int status = 0;
  {
    wxEventLoopGuarantor loop;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "xref-page-bench";
    std::filesystem::create_directories(scratch);

    auto frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1300, 850));
    auto notebook = new wxAuiNotebook(frame);
    auto page = new pages::PageMap1(notebook, scratch, mapfile::IntermediateFiles::in(scratch));
    notebook->AddPage(page, " Cross Reference Table ");
    frame->Show();
    wxTheApp->Yield(true);

    auto analysis_start = Clock::now();
    auto analysis = mapfile::ReadMapFile(nullptr, map.parent_path(), map.filename().string(),
                                         mapfile::IntermediateFiles::in(scratch))
                        .run();
    if (!analysis) {
      std::printf("xref_page_gui_bench: %s\n", analysis.reason().c_str());
      status = 1;
    } else {
      const double analysis_ms = ms_since(analysis_start);
      const auto& data = *analysis->data_set;
      std::printf("map %s: %zu items in the left tree, %zu in the right tree\n",
                  map.string().c_str(), mapfile::count_nodes(data.rootlist1),
                  mapfile::count_nodes(data.rootlist2));
      std::printf("  analysis (job thread)                       %8.1f ms\n", analysis_ms);

      auto details_start = Clock::now();
      auto details = std::make_shared<const mapfile::CrossRefDetails>(analysis->data_set);
      std::printf("  detail lookups (job thread)                 %8.1f ms\n", ms_since(details_start));

      std::printf("  GUI thread busy:\n");
      std::printf("  placeholder                                 %8.1f ms\n",
                  time_step([&] { page->show_placeholder(); }));
      std::printf("  show the data set in both trees             %8.1f ms\n",
                  time_step([&] { page->show_data_set(details); }));
      // The first-level item with the most children.
      std::size_t largest = 0;
      for (std::size_t i = 0; i < data.rootlist1.size(); ++i)
        if (data.rootlist1[i].children.size() > data.rootlist1[largest].children.size()) largest = i;
      wxTreeItemIdValue cookie;
      wxTreeItemId largest_item = page->tree1->GetFirstChild(page->tree1->GetRootItem(), cookie);
      for (std::size_t i = 0; i < largest; ++i)
        largest_item = page->tree1->GetNextChild(page->tree1->GetRootItem(), cookie);
      std::printf("  expand one first-level item, left tree      %8.1f ms  (%zu children)\n",
                  time_step([&] { page->tree1->Expand(largest_item); }),
                  data.rootlist1[largest].children.size());
      std::size_t expanded = 0;
      const double expand_ms = time_step([&] {
        wxTreeItemIdValue cookie;
        for (auto item = page->tree1->GetFirstChild(page->tree1->GetRootItem(), cookie);
             item.IsOk(); item = page->tree1->GetNextChild(page->tree1->GetRootItem(), cookie)) {
          page->tree1->Expand(item);
          expanded += page->tree1->GetChildrenCount(item, false);
        }
      });
      std::printf("  expand all first-level items one by one     %8.1f ms  (%zu items made)\n",
                  expand_ms, expanded);

      // Texts that match a first-level label, a symbol, the member named under most symbols, and
      // nothing at all.
      const auto& first = data.rootlist1.back();
      const std::string symbol(first.children.back().label);
      std::map<std::string, std::size_t> member_count;
      for (const auto& file : data.rootlist1)
        for (const auto& s : file.children)
          for (const auto& m : s.children) ++member_count[std::string(m.label)];
      std::string member = symbol;
      std::size_t most = 0;
      for (const auto& [label, n] : member_count)
        if (n > most) most = n, member = label;
      for (const std::string& text :
           {std::string(first.label), symbol, member, std::string("no such label")}) {
        bool found = false;
        double ms = time_step([&] { found = page->OnSearch(wxString::FromUTF8(text)); });
        std::printf("  search %-36s %8.1f ms  (%zu matches)\n", ("\"" + text + "\"").c_str(), ms,
                    page->list_search.size());
        (void)found;
      }
      std::printf("  search again after all that                 %8.1f ms\n",
                  time_step([&] { page->OnSearch(wxString::FromUTF8(member)); }));
      std::printf("  replace the data set (placeholder + show)   %8.1f ms\n", time_step([&] {
                    page->show_placeholder();
                    page->show_data_set(details);
                  }));
    }
    frame->Destroy();
    wxTheApp->Yield(true);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return status;
}
