// The overview of a large map: how long the job takes on its thread, and how long the GUI thread
// lays out and draws the largest region's treemap, zoomed out and zoomed in, in a window of the
// tool's size and in a large one. Prints figures; run it under a display:
//
//   xvfb-run -a build/bin/overview_gui_bench [MAPFILE]   (default: $PARSETOOL_BENCH_MAP, then
//                                                        /tmp/big_200.map)
//
// Without a display it says so and exits with status 0, so that bench/run-benchmarks goes on.

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "mapfile/output/path_text.h"
#include "mapfile/overview/overview_html.h"
#include "mapfile/overview/overview_job.h"
#include "pages/overview_page.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Keeps what the job hands over.
class KeepingPage final : public mapfile::OverviewPage {
 public:
  void show_notice(std::string) override {}
  void show_overview(std::shared_ptr<const mapfile::OverviewResult> r) override { result = r; }
  void show_failure(std::string why) override { reason = why; }
  std::shared_ptr<const mapfile::OverviewResult> result;
  std::string reason;
};

struct Figures {
  double median = 0, worst = 0;
};

Figures summary(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.back()};
}

// Lays out and draws the view `runs` times and prints the layout, draw and sum figures.
void time_render(pages::TreemapView* view, const char* what, int runs = 7) {
  std::vector<double> layout, draw, both;
  for (int i = 0; i < runs; ++i) {
    view->render_now();
    layout.push_back(ms(view->last_layout_time));
    draw.push_back(ms(view->last_draw_time));
    both.push_back(layout.back() + draw.back());
  }
  const Figures l = summary(layout), d = summary(draw), b = summary(both);
  std::printf("%-44s %5zu cells  layout %6.1f ms (max %6.1f)  draw %6.1f ms (max %6.1f)  "
              "together %6.1f ms (max %6.1f)\n",
              what, view->cells().size(), l.median, l.worst, d.median, d.worst, b.median, b.worst);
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
    if (argv[i][0] != '-') map = argv[i];

  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv)) {
    std::printf("overview_gui_bench: needs a display (run it under xvfb-run -a); skipped\n");
    return 0;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxTheApp->CallOnInit();
  int status = 0;
  {
    wxEventLoopGuarantor loop;
    std::printf("map: %s (%.1f MB)\n", mapfile::path_text(map).c_str(),
                double(std::filesystem::file_size(map)) / 1e6);

    // The job, on this thread: read, report columns and totals, input sections, trees.
    std::vector<double> job_times;
    std::shared_ptr<const mapfile::OverviewResult> result;
    for (int i = 0; i < 3; ++i) {
      auto page = std::make_shared<KeepingPage>();
      const auto start = Clock::now();
      mapfile::OverviewJob(page, mapfile::path_text(map.parent_path()),
                           mapfile::path_text(map.filename()))
          .run();
      job_times.push_back(ms(Clock::now() - start));
      if (!page->result) {
        std::printf("overview_gui_bench: %s\n", page->reason.c_str());
        status = 1;
        break;
      }
      result = page->result;
    }
    if (result) {
      const Figures job = summary(job_times);
      std::printf("%-44s %6.0f ms (max %6.0f)\n", "overview job (background thread)", job.median,
                  job.worst);
      const auto html_start = Clock::now();
      const std::string html = mapfile::render_overview_html(result->overview, "bench.map", "now");
      std::printf("%-44s %6.0f ms, %.1f MB\n", "HTML file rendered", ms(Clock::now() - html_start),
                  double(html.size()) / 1e6);

      auto frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 700));
      auto page = new pages::PageOverview(frame, std::filesystem::temp_directory_path());
      frame->Show();
      wxTheApp->Yield(true);

      // What the GUI thread does when the job's overview arrives: bars, largest region, layout.
      const auto shown_start = Clock::now();
      page->show_overview(result);
      const double shown = ms(Clock::now() - shown_start);
      const auto paint_start = Clock::now();
      page->treemap->Update();  // the paint that draws
      wxTheApp->Yield(true);
      std::printf("%-44s %6.1f ms, then the first paint %6.1f ms\n",
                  "overview shown on the GUI thread", shown, ms(Clock::now() - paint_start));

      const mapfile::OverviewCell* region = page->treemap->zoom_path().front();
      std::printf("largest region: %s, %zu cells below it\n", region->name.c_str(),
                  region->children.size());
      const wxSize small = page->treemap->GetClientSize();
      char what[80];
      std::snprintf(what, sizeof what, "region, view %dx%d", small.x, small.y);
      time_render(page->treemap, what);

      // Zoomed into the largest archive, then back out.
      const mapfile::PlacedCell* first = nullptr;
      for (const auto& cell : page->treemap->cells())
        if (cell.parent == mapfile::no_parent && cell.cell->kind == mapfile::CellKind::archive &&
            (!first || cell.cell->bytes > first->cell->bytes))
          first = &cell;
      const std::string first_name = first ? first->cell->name : "";
      if (first && page->treemap->zoom_into(wxPoint(int(first->rect.x + first->rect.width / 2),
                                                    int(first->rect.y + first->rect.height / 2)))) {
        std::snprintf(what, sizeof what, "zoomed into %s", first_name.c_str());
        time_render(page->treemap, what);
        page->treemap->zoom_out();
      }

      frame->SetSize(wxSize(1900, 1150));
      frame->Layout();
      wxTheApp->Yield(true);
      const wxSize large = page->treemap->GetClientSize();
      std::snprintf(what, sizeof what, "region, view %dx%d", large.x, large.y);
      time_render(page->treemap, what);
      frame->Destroy();
      wxTheApp->Yield(true);
    }
  }
  wxEntryCleanup();
  return status;
}
