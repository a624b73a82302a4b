// What the user feels in the main window: for each analysis page, the time from the moment a map
// file is chosen in the page's file dialog to the moment the result is shown and the GUI thread is
// idle again; the first screenful of a memory report; the longest time the GUI thread could not
// answer; and the peak memory of the process. The real MyFrame, the real dialog (GTK's file
// chooser), the real jobs on their threads: nothing is left out or replaced. Linux only (the dialog
// is driven through GTK, the figures come from /proc). Prints figures; asserts nothing.
//
//   xvfb-run -a build/bin/main_window_gui_bench [MAPFILE]   (default: $PARSETOOL_BENCH_MAP, then
//                                                          /tmp/big_200.map)
//
// Each road runs in a process of its own (a fresh process is what the user starts, and the peak
// memory is per process), RUNS times (default 5), the roads taking turns; the figures are medians.
// Without a display it says so and exits with status 0, so that bench/run-benchmarks goes on.
//
// How one road is measured, in the child process (`--road NAME MAPFILE`):
// - The window is shown and the road's tab selected; after a pause the page's "Choose file" button
//   is pressed. Once the dialog has shown for a moment, the map is put into it as the user would
//   pick it, and when the dialog holds it, the dialog is answered with its Open response, as the
//   Open button does. That moment is the start: the file is chosen.
// - A probe thread posts a call to the GUI thread every 2 ms (one at a time) and notes how late it
//   runs: the longest lateness after the start is the longest block of the GUI thread. It also
//   watches the job threads come and go.
// - Paints of the result views are recorded: the trees with the new roots; the report view with a
//   page that shows the report table (the first screenful) and with the whole report page, the one
//   the job writes to map/<stem>.html (the end).
// - Shown and idle: the first probe posted after the result's last paint that runs at once.
// - Peak memory: VmHWM once the job thread has ended.
// With BENCH_TRACE set, a road's child also prints its paints and every block of more than 20 ms,
// in milliseconds after the file was chosen.

#include <dlfcn.h>
#include <dirent.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/html/htmlwin.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/my_frame.h"
#include "app/tool_folders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- The child: one road in this process ---------------------------------------------------

enum class Road { xref, afile, ofile };

// What the probe thread sees: the lateness of its calls and the job threads.
struct ProbeRecord {
  Clock::time_point posted, ran;
};

struct PaintRecord {
  Clock::time_point at;
  bool result;       // trees: the new roots; report view: a page with the report table
  std::size_t size;  // report view: the length of the page shown (code points)
};

// The threads of this process whose name is the process's own: the GUI thread and the job threads
// (std::thread keeps the name of the thread that made it; GLib and the probe name theirs).
int unnamed_threads() {
  static const std::string own = read_file("/proc/self/comm");
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      if (read_file(std::string("/proc/self/task/") + entry->d_name + "/comm") == own) ++count;
    }
    closedir(dir);
  }
  return count;
}

long vm_hwm_kb() {
  std::istringstream status(read_file("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The file dialog that is open, as ShowModal announces it.
class FileDialogs : public wxModalDialogHook {
 public:
  wxFileDialog* current = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* file_dialog = dynamic_cast<wxFileDialog*>(dialog)) current = file_dialog;
    return wxID_NONE;  // the dialog shows as usual
  }
  void Exit(wxDialog* dialog) override {
    if (dialog == current) current = nullptr;
  }
};

class RoadRun : public wxEvtHandler {
 public:
  RoadRun(Road road, fs::path map) : road_(road), map_(std::move(map)) {}

  void begin() {
    frame_ = new app::MyFrame;
    frame_->Show();
    frame_->Centre();
    wxWindow* page = road_ == Road::xref    ? static_cast<wxWindow*>(frame_->page_map1)
                     : road_ == Road::afile ? static_cast<wxWindow*>(frame_->page_map2)
                                            : frame_->page_map3;
    frame_->notebook->SetSelection(frame_->notebook->GetPageIndex(page));
    const std::string name = map_.filename().string();
    if (road_ == Road::xref) {
      for (wxTreeCtrl* tree : {frame_->page_map1->tree1, frame_->page_map1->tree2}) {
        const wxString root = wxString::FromUTF8(name) + (tree == frame_->page_map1->tree1
                                                               ? "_original"
                                                               : "_parsed");
        tree->Bind(wxEVT_PAINT, [this, tree, root](wxPaintEvent& event) {
          const wxTreeItemId item = tree->GetRootItem();
          paints_[tree].push_back({Clock::now(), item.IsOk() && tree->GetItemText(item) == root, 0});
          event.Skip();
        });
      }
    } else {
      wxHtmlWindow* html = memory_page()->html;
      html->Bind(wxEVT_PAINT, [this, html](wxPaintEvent& event) {
        const wxString* source = html->GetParser()->GetSource();
        const bool cells = html->GetInternalRepresentation() != nullptr;
        const bool table = cells && source && source->find("<table bgcolor") != wxString::npos;
        paints_[html].push_back({Clock::now(), table, source ? source->length() : 0});
        event.Skip();
      });
    }
    dialogs_.Register();
    probe_ = std::thread([this] { probe(); });
    timer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
    timer_.Start(10);
    started_ = Clock::now();
  }

 private:
  pages::PageMap* memory_page() const {
    if (road_ == Road::afile) return frame_->page_map2;
    return frame_->page_map3;
  }

  // The probe thread.
  void probe() {
    pthread_setname_np(pthread_self(), "probe");
    bool job_seen = false;  // a job of a small map may come and go between two looks
    while (!stop_) {
      if (!outstanding_.exchange(true)) {
        const auto posted = Clock::now();
        wxTheApp->CallAfter([this, posted] {
          probes_.push_back({posted, Clock::now()});
          outstanding_ = false;
        });
      }
      if (chosen_) {
        const int jobs = unnamed_threads() - 1;
        jobs_ = jobs;
        if (jobs > 0 && !job_seen) {
          job_seen = true;
          job_started_ = Clock::now().time_since_epoch().count();
        } else if (jobs == 0 && job_seen && job_ended_ == 0) {
          job_ended_ = Clock::now().time_since_epoch().count();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The driver, on the GUI thread every 10 ms, in the dialog's modal loop too.
  void tick() {
    const auto now = Clock::now();
    if (ms_between(started_, now) > 600000) finish("timed out");  // 10 minutes: under valgrind too
    switch (step_) {
      case Step::settle:
        // The window has had a second to show and settle, as before a user's first click.
        if (ms_between(started_, now) < 1000) return;
        step_ = Step::dialog;
        CallAfter([this] {
          wxButton* button =
              road_ == Road::xref ? frame_->page_map1->button_open : memory_page()->button_open;
          wxCommandEvent click(wxEVT_BUTTON, button->GetId());
          click.SetEventObject(button);
          button->GetEventHandler()->ProcessEvent(click);  // returns once the dialog has closed
        });
        return;
      case Step::dialog: {
        wxFileDialog* dialog = dialogs_.current;
        if (!dialog || !dialog->IsShown()) return;
        if (!dialog_shown_) dialog_shown_ = now;
        // A user takes a moment to find the file; the dialog has that time to fill its list.
        if (ms_between(*dialog_shown_, now) < 500) return;
        if (!path_set_) {
          dialog->SetPath(wxString::FromUTF8(map_.string()));
          path_set_ = true;
          return;
        }
        if (dialog->GetPath().utf8_string() != map_.string()) return;
        // What the dialog's Open button does.
        using Respond = void (*)(void*, int);
        static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        if (!respond) finish("gtk_dialog_response not found");
        constexpr int gtk_response_accept = -3;
        step_ = Step::result;
        chosen_at_ = Clock::now();
        chosen_ = true;
        respond(dialog->GetHandle(), gtk_response_accept);
        return;
      }
      case Step::result:
        if (jobs_ != 0 || ms_between(chosen_at_, now) < 50) return;
        if (const auto figures = result_figures()) finish(*figures);
        return;
      case Step::done:
        return;
    }
  }

  Clock::time_point job_time(const std::atomic<Clock::rep>& ticks) const {
    return Clock::time_point(Clock::duration(ticks.load()));
  }

  // The figures once the result is shown and the GUI thread idle; nothing while it is not.
  std::optional<std::string> result_figures() {
    const Clock::time_point chosen = chosen_at_;
    Clock::time_point last_paint{};  // the result's last paint: the end of what the user waits for
    std::optional<Clock::time_point> first_screen;
    std::size_t expected_size = 0;
    std::string page_check = "-";
    if (road_ == Road::xref) {
      for (wxTreeCtrl* tree : {frame_->page_map1->tree1, frame_->page_map1->tree2}) {
        const auto& paints = paints_[tree];
        auto shown = std::find_if(paints.begin(), paints.end(),
                                  [&](const PaintRecord& p) { return p.at > chosen && p.result; });
        if (shown == paints.end()) return std::nullopt;
        last_paint = std::max(last_paint, shown->at);
      }
    } else {
      // The whole report page is the one the job wrote as the HTML file (LF line ends here).
      // Read once the job has ended, which wrote it last.
      wxHtmlWindow* html = memory_page()->html;
      if (!written_page_) {
        fs::path written = app::tool_folders().mapdir / map_.filename();
        written.replace_extension(".html");
        written_page_ = wxString::FromUTF8(read_file(written));
      }
      const wxString& page = *written_page_;
      expected_size = page.length();
      const auto& paints = paints_[html];
      for (const PaintRecord& p : paints) {
        if (p.at <= chosen || !p.result) continue;
        if (!first_screen) first_screen = p.at;
        if (p.size == expected_size) {
          last_paint = p.at;
          break;
        }
      }
      if (last_paint == Clock::time_point{}) return std::nullopt;
      const wxString* source = html->GetParser()->GetSource();
      page_check = source && *source == page ? "same" : "DIFFERENT";
    }
    // Idle: the first call posted after that paint which ran without waiting.
    std::optional<Clock::time_point> idle;
    double longest_block = 0;
    for (const ProbeRecord& p : probes_) {
      if (p.ran < chosen) continue;
      longest_block = std::max(longest_block, ms_between(std::max(p.posted, chosen), p.ran));
      if (!idle && p.posted > last_paint && ms_between(p.posted, p.ran) < 5) idle = p.ran;
    }
    if (!idle) return std::nullopt;
    if (std::getenv("BENCH_TRACE")) {
      for (const auto& [window, paints] : paints_)
        for (const PaintRecord& p : paints)
          std::fprintf(stderr, "paint %p at %.0f result %d size %zu\n", (void*)window,
                       ms_between(chosen, p.at), p.result, p.size);
      for (const ProbeRecord& p : probes_)
        if (ms_between(p.posted, p.ran) > 20)
          std::fprintf(stderr, "block from %.0f to %.0f\n", ms_between(chosen, p.posted),
                       ms_between(chosen, p.ran));
    }
    std::ostringstream out;
    out << "shown_ms=" << ms_between(chosen, *idle)
        << " first_screen_ms=" << (first_screen ? ms_between(chosen, *first_screen) : -1)
        << " longest_block_ms=" << longest_block
        << " job_start_ms="
        << (job_started_ ? ms_between(chosen, job_time(job_started_)) : -1)
        << " job_ms="
        << (job_ended_ ? ms_between(job_time(job_started_), job_time(job_ended_)) : -1)
        << " vmhwm_kb=" << vm_hwm_kb() << " page=" << page_check;
    return out.str();
  }

  void finish(const std::string& figures) {
    step_ = Step::done;
    timer_.Stop();
    stop_ = true;
    if (probe_.joinable()) probe_.join();
    std::printf("figures %s\n", figures.c_str());
    std::fflush(stdout);
    // As the tool itself ends: at once, without tearing the window down.
    std::_Exit(0);
  }

  enum class Step { settle, dialog, result, done };

  const Road road_;
  const fs::path map_;
  app::MyFrame* frame_ = nullptr;
  wxTimer timer_;
  FileDialogs dialogs_;
  Step step_ = Step::settle;
  Clock::time_point started_;
  std::optional<Clock::time_point> dialog_shown_;
  bool path_set_ = false;
  Clock::time_point chosen_at_;
  std::optional<wxString> written_page_;

  std::thread probe_;
  std::atomic<bool> stop_{false}, outstanding_{false}, chosen_{false};
  std::atomic<Clock::rep> job_started_{0}, job_ended_{0};
  std::atomic<int> jobs_{-1};  // job threads running, once the file is chosen
  std::vector<ProbeRecord> probes_;                   // GUI thread only
  std::map<wxWindow*, std::vector<PaintRecord>> paints_;  // GUI thread only
};

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

int run_road(int argc, char** argv, Road road, const fs::path& map) {
  if (auto started = app::start_tool_folders(); !started) {
    std::printf("figures failed: %s\n", started.reason().c_str());
    return 1;
  }
  wxApp::SetInstance(new BenchApp);
  int wx_argc = 1;
  if (!wxEntryStart(wx_argc, argv)) return 1;
  (void)argc;
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxTheApp->CallOnInit();
  RoadRun run(road, map);
  run.begin();
  return wxTheApp->OnRun();
}

// ---- The parent: every road RUNS times, then the medians -------------------------------------

struct RoadChild {
  const char* road;
  std::string label;
  fs::path map;
};

std::map<std::string, double> run_child(const std::string& self, const RoadChild& run) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams: the figures, and what GTK says without a session bus (shown on failure only).
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string map = run.map.string();
  std::vector<char*> args{const_cast<char*>(self.c_str()), const_cast<char*>("--road"),
                          const_cast<char*>(run.road), const_cast<char*>(map.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(out[0]);
  if (spawned != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  std::map<std::string, double> figures;
  const auto at = text.find("figures ");
  std::istringstream words(at == std::string::npos ? std::string() : text.substr(at + 8));
  for (std::string word; words >> word;) {
    const auto eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string value = word.substr(eq + 1);
    if (word.compare(0, eq, "page") == 0)
      figures["page_differs"] = value == "DIFFERENT";
    else
      figures[word.substr(0, eq)] = std::atof(value.c_str());
  }
  if (figures.empty())
    std::fprintf(stderr, "%s: no figures (wait status %d); its output ends with:\n%s\n", run.road,
                 status, text.substr(text.size() > 2000 ? text.size() - 2000 : 0).c_str());
  return figures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--road") {
    const std::string road = argv[2];
    return run_road(argc, argv,
                    road == "xref" ? Road::xref : road == "afile" ? Road::afile : Road::ofile,
                    argv[3]);
  }

  fs::path map = "/tmp/big_200.map";
  if (const char* env = std::getenv("PARSETOOL_BENCH_MAP")) map = env;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') map = argv[i];
  map = fs::absolute(map);
  if (!std::getenv("DISPLAY")) {
    std::printf("main_window_gui_bench: needs a display (run it under xvfb-run -a); skipped\n");
    return 0;
  }
  if (!fs::exists(map)) {
    std::printf("main_window_gui_bench: no map at %s\n", map.string().c_str());
    return 1;
  }
  const int runs = std::max(1, std::getenv("RUNS") ? std::atoi(std::getenv("RUNS")) : 5);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const double map_mb = static_cast<double>(fs::file_size(map)) / 1e6;
  const fs::path small = fs::path(PARSETOOL_SMALL_MAP);

  const std::vector<RoadChild> roads = {
      {"xref", "Cross Reference Table", map},
      {"afile", "Memory Map(.a)", map},
      {"ofile", "Memory Map(.o)", map},
      {"xref", "Cross Reference Table, " + small.filename().string(), small},
  };
  std::vector<std::map<std::string, std::vector<double>>> results(roads.size());
  for (int run = 0; run < runs; ++run)
    for (std::size_t r = 0; r < roads.size(); ++r)
      for (const auto& [key, value] : run_child(self, roads[r])) results[r][key].push_back(value);

  std::printf("main window, %s (%.1f MB); median of %d runs (each run in brackets); the machine is "
              "shared, so single runs vary\n",
              map.string().c_str(), map_mb, runs);
  auto line = [&](const std::string& what, const std::vector<double>& values, const char* unit,
                  double scale) {
    std::string all;
    for (double v : values) all += (all.empty() ? "" : " ") + std::to_string(std::lround(v * scale));
    std::printf("  %-64s %7.0f %s  [%s]\n", what.c_str(), median(values) * scale, unit,
                all.c_str());
  };
  for (std::size_t r = 0; r < roads.size(); ++r) {
    auto& f = results[r];
    const std::string& label = roads[r].label;
    if (f["shown_ms"].empty()) {
      std::printf("  %s: no result\n", label.c_str());
      continue;
    }
    const bool xref = std::string(roads[r].road) == "xref";
    line(label + (xref ? ": file chosen -> both trees shown, GUI idle"
                       : ": file chosen -> report shown, GUI idle"),
         f["shown_ms"], "ms", 1);
    if (!xref) line(label + ": file chosen -> first screenful of the report", f["first_screen_ms"], "ms", 1);
    line(label + ": longest block of the GUI thread", f["longest_block_ms"], "ms", 1);
    line(label + ": file chosen -> job thread started", f["job_start_ms"], "ms", 1);
    line(label + ": job thread", f["job_ms"], "ms", 1);
    line(label + ": peak memory of the process (VmHWM)", f["vmhwm_kb"], "MB", 1.0 / 1024);
    if (!xref && std::any_of(f["page_differs"].begin(), f["page_differs"].end(),
                             [](double d) { return d != 0; }))
      std::printf("  %s: THE PAGE SHOWN DIFFERS FROM THE HTML FILE\n", label.c_str());
  }
  return 0;
}
