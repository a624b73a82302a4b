// The memory map pages in a real window: choosing and dropping files, Reorder, what the report view
// shows, and the report view's own behaviour on big pages.

#include "pages/memory_map_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <fstream>
#include <thread>

#include "gui_test_support.h"
#include "pages/report_page_test_support.h"
#include "mapfile/output/output_file.h"
#include "mapfile/output/path_text.h"
#include "mapfile/report/page_templates.h"
#include "mapfile/test_files.h"

namespace pages {
namespace {

namespace fs = std::filesystem;
using mapfile::ReportKind;
using mapfile::testing::fixture;
using mapfile::testing::read_file;

// What a request asked of a job, when the test keeps jobs from running.
struct Request {
  std::string folder, file_name;
  ReportKind kind;
  std::string sort_key;
  bool operator==(const Request&) const = default;
};

class MemoryMapPage : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(mapdir());
    frame = new wxFrame(nullptr, wxID_ANY, "memory map page", wxDefaultPosition, wxSize(1200, 700));
  }
  void TearDown() override {
    frame->Destroy();
    gui_test::pump_pending();
  }

  fs::path mapdir() const { return dir / "map"; }
  fs::path maps() const { return dir / "maps"; }

  PageMap* make_page(ReportKind kind) {
    PageMap* page = kind == ReportKind::afile ? static_cast<PageMap*>(new PageMap2(frame, mapdir()))
                                              : new PageMap3(frame, mapdir());
    frame->Show();
    frame->Layout();
    return page;
  }
  // Jobs are recorded instead of run.
  void record_jobs(PageMap* page) {
    page->start_job = [this](mapfile::ParseMapFile job) {
      requests.push_back({job.folder(), job.file_name(), job.kind(), job.sort_key()});
    };
  }
  fs::path add_map(const std::string& name, const fs::path& from = fixture("arm_en.map")) {
    fs::create_directories(maps());
    fs::copy_file(from, maps() / name, fs::copy_options::overwrite_existing);
    return maps() / name;
  }

  static FileDropTarget* drop_target(PageMap* page) {
    return dynamic_cast<FileDropTarget*>(page->html->GetDropTarget());
  }
  // The page last set; empty before the first (the parser holds no source until then).
  static wxString shown(PageMap* page) {
    const wxString* source = page->html->GetParser()->GetSource();
    return source ? *source : wxString();
  }
  static bool shows_report(PageMap* page) {
    return shown(page).Contains("<table bgcolor=\"#F7F9FB\" cellspacing=\"0\" border=\"1\"");
  }
  static std::vector<std::string> choice_items(PageMap* page) {
    std::vector<std::string> items;
    for (const wxString& item : page->choice_sort->GetStrings())
      items.push_back(item.utf8_string());
    return items;
  }
  void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  mapfile::testing::TempDir dir;
  wxFrame* frame = nullptr;
  std::vector<Request> requests;
};

TEST_F(MemoryMapPage, IsLaidOutWithItsControlsInTabOrder) {
  PageMap* page = make_page(ReportKind::afile);
  EXPECT_EQ(page->GetBackgroundColour(), wxColour("#EEEEEE"));
  EXPECT_EQ(page->button_open->GetLabel(), "Choose File");
  EXPECT_EQ(page->button_sort->GetLabel(), "Reorder");
  EXPECT_EQ(page->choice_sort->GetCount(), 0u);
  EXPECT_TRUE(page->filedir.empty() && page->filename.empty());
  // Creation order is Tab order.
  const wxWindowList& children = page->GetChildren();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0], page->button_open);
  EXPECT_EQ(children[1], page->button_sort);
  EXPECT_EQ(children[2], page->choice_sort);
  EXPECT_EQ(children[3], page->html);
  // The view fills the page above the button row, 10 pixels in; the row reads Choose File,
  // choice, Reorder from the left.
  const wxRect view = page->html->GetRect();
  EXPECT_EQ(view.GetLeft(), 10);
  EXPECT_EQ(view.GetTop(), 10);
  EXPECT_EQ(view.GetRight(), page->GetClientSize().x - 11);
  EXPECT_LT(view.GetBottom(), page->button_open->GetRect().GetTop());
  EXPECT_EQ(page->button_open->GetRect().GetLeft(), 10);
  EXPECT_LT(page->button_open->GetRect().GetRight(), page->choice_sort->GetRect().GetLeft());
  EXPECT_LT(page->choice_sort->GetRect().GetRight(), page->button_sort->GetRect().GetLeft());
  // The drop target sits on the view, of the page's kind.
  auto* target = dynamic_cast<FileDropTarget*>(page->html->GetDropTarget());
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->type, DropKind::afile);
  EXPECT_EQ(page->GetDropTarget(), nullptr);
  auto* other = dynamic_cast<FileDropTarget*>(make_page(ReportKind::ofile)->html->GetDropTarget());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->type, DropKind::ofile);
}

#ifndef _WIN32
// Windows has no named pipes in the file system to stand in for a map file.
TEST_F(MemoryMapPage, ChoosingAFileShowsTheNoticeThenTheReportAndWritesTheFiles) {
  PageMap* page = make_page(ReportKind::ofile);
  // A pipe stands in for the map file: the job shows its notice, then waits for the text.
  fs::create_directories(maps());
  const fs::path pipe = maps() / "app.map";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

  page->open_map_file(wxString::FromUTF8(maps().string()), "app.map");
  EXPECT_EQ(page->filedir, wxString::FromUTF8(maps().string()));
  EXPECT_EQ(page->filename, "app.map");
  ASSERT_TRUE(gui_test::pump_until(
      [&] { return shown(page) == wxString::FromUTF8(mapfile::notice_page("app.map")); }));
  EXPECT_EQ(page->choice_sort->GetCount(), 0u);

  std::thread writer(
      [&] { std::ofstream(pipe, std::ios::binary) << read_file(fixture("arm_en.map")); });
  const bool report_shown = gui_test::pump_until([&] { return shows_report(page); });
  writer.join();
  ASSERT_TRUE(report_shown);
  EXPECT_EQ(choice_items(page), (std::vector<std::string>{"module", "FLASH", "RAM", "CCMRAM"}));
  EXPECT_EQ(page->choice_sort->GetStringSelection(), "module");
  EXPECT_TRUE(page->html->ToText().Contains("lib_a-impure.o"));
  // The files land in the map folder once the job has written them.
  ASSERT_TRUE(gui_test::pump_until([&] { return fs::exists(mapdir() / "app.txt"); }));
  EXPECT_EQ(read_file(mapdir() / "app.html"), mapfile::with_line_ends(shown(page).utf8_string()));
}

#endif

TEST_F(MemoryMapPage, DropsTakeTheFirstFileAndStartAJobOfThePagesKind) {
  PageMap* page = make_page(ReportKind::ofile);
  record_jobs(page);
  wxArrayString dropped;
  dropped.Add("/data/fw/app.map");
  dropped.Add("/data/fw/other.map");
  dropped.Add("/data/fw/third.map");
  EXPECT_TRUE(drop_target(page)->OnDropFiles(5, 5, dropped));
  wxArrayString odd;
  odd.Add("/data/notes.txt");  // any extension: a job starts all the same
  EXPECT_TRUE(drop_target(page)->OnDropFiles(5, 5, odd));
  EXPECT_EQ(requests, (std::vector<Request>{{"/data/fw", "app.map", ReportKind::ofile, "module"},
                                            {"/data", "notes.txt", ReportKind::ofile, "module"}}));
  EXPECT_EQ(page->filedir, "/data");
  EXPECT_EQ(page->filename, "notes.txt");
}

TEST_F(MemoryMapPage, ReorderNeedsAFileAndPassesTheSelectedKeyAsItIs) {
  PageMap* page = make_page(ReportKind::afile);
  record_jobs(page);
  click(page->button_sort);  // no file yet: nothing starts
  EXPECT_TRUE(requests.empty());

  page->open_map_file("/fw", "a.map");
  click(page->button_sort);  // nothing selected: the empty key
  // A choice still holding the keys of an earlier report: its selection goes to the new file.
  wxArrayString earlier;
  for (const char* key : {"module", "FLASH", "RAM"}) earlier.Add(key);
  page->choice_sort->Set(earlier);
  page->choice_sort->SetStringSelection("FLASH");
  page->open_map_file("/fw", "b.map");
  click(page->button_sort);
  EXPECT_EQ(requests, (std::vector<Request>{{"/fw", "a.map", ReportKind::afile, "module"},
                                            {"/fw", "a.map", ReportKind::afile, ""},
                                            {"/fw", "b.map", ReportKind::afile, "module"},
                                            {"/fw", "b.map", ReportKind::afile, "FLASH"}}));
}

TEST_F(MemoryMapPage, ReorderSortsTheSameFileByTheChosenRegion) {
  PageMap* page = make_page(ReportKind::afile);
  add_map("app.map");
  // A first report that ends early leaves the choice empty; Reorder then sorts by "module" and
  // selects the first key.
  page->open_map_file(wxString::FromUTF8(maps().string()), "missing.map");
  const wxString failed = wxString::FromUTF8(mapfile::failure_page(
      "missing.map", "cannot read " + mapfile::path_text(maps() / "missing.map") +
                         ": No such file or directory"));
  ASSERT_TRUE(gui_test::pump_until([&] { return shown(page) == failed; }));
  page->filename = "app.map";  // as if the user had chosen it before the failed one
  click(page->button_sort);
  ASSERT_TRUE(gui_test::pump_until([&] { return shows_report(page); }));
  ASSERT_TRUE(gui_test::pump_until([&] { return fs::exists(mapdir() / "app.txt"); }));
  EXPECT_EQ(page->choice_sort->GetSelection(), 0);
  const std::string first_rows =
      mapfile::with_line_ends(",module,FLASH,RAM,CCMRAM\n1,util.o,122,0,0\n");
  EXPECT_EQ(read_file(mapdir() / "app.csv").substr(0, first_rows.size()), first_rows);

  fs::remove(mapdir() / "app.txt");
  page->choice_sort->SetStringSelection("RAM");
  click(page->button_sort);
  ASSERT_TRUE(gui_test::pump_until([&] { return fs::exists(mapdir() / "app.txt"); }));
  EXPECT_EQ(page->choice_sort->GetStringSelection(), "RAM");
  const std::string by_ram = mapfile::with_line_ends(",module,FLASH,RAM,CCMRAM\n1,*fill*,52,1546,0\n");
  EXPECT_EQ(read_file(mapdir() / "app.csv").substr(0, by_ram.size()), by_ram);
}

TEST_F(MemoryMapPage, AFailedJobSaysWhyInPlaceOfTheNoticeAndLeavesTheChoiceAlone) {
  PageMap* page = make_page(ReportKind::ofile);
  fs::create_directories(maps());
  std::ofstream(maps() / "a&b.map", std::ios::binary)
      << "Archive member included\n\nCross Reference Table\n\nSymbol  File\nf  a.o\n";
  std::ofstream(maps() / "latin1.map", std::ios::binary) << "Linker script and memory map\nCaf\xE9\n";
  // The keys of an earlier report, one of them selected: a failed job does not touch them.
  wxArrayString earlier;
  for (const char* key : {"module", "FLASH", "RAM"}) earlier.Add(key);
  page->choice_sort->Set(earlier);
  page->choice_sort->SetStringSelection("RAM");

  struct Case {
    std::string file_name;
    std::string reason;  // the command line's words
  } cases[] = {
      {"missing.map",
       "cannot read " + mapfile::path_text(maps() / "missing.map") + ": No such file or directory"},
      {"a&b.map", mapfile::path_text(maps() / "a&b.map") +
                      " has no memory map (no \"Linker script and memory map\" section)"},
      {"latin1.map", mapfile::path_text(maps() / "latin1.map") +
                         " is not UTF-8 text (invalid byte at offset 32)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_name);
    page->open_map_file(wxString::FromUTF8(maps().string()), wxString::FromUTF8(c.file_name));
    const wxString failure = wxString::FromUTF8(mapfile::failure_page(c.file_name, c.reason));
    ASSERT_TRUE(gui_test::pump_until([&] { return shown(page) == failure; })) << shown(page);
    // The view shows the words themselves, markup characters and all.
    EXPECT_TRUE(page->html->ToText().Contains(
        wxString::FromUTF8("could not make the report of " + c.file_name + ": " + c.reason)))
        << page->html->ToText();
    EXPECT_EQ(choice_items(page), (std::vector<std::string>{"module", "FLASH", "RAM"}));
    EXPECT_EQ(page->choice_sort->GetStringSelection(), "RAM");
  }
}

#ifdef __WXGTK__
// Sees each modal dialog as it starts and lets it run.
class DialogWatcher : public wxModalDialogHook {
 public:
  DialogWatcher() { Register(); }
  ~DialogWatcher() override { Unregister(); }
  wxDialog* dialog = nullptr;  // the dialog running now

 protected:
  int Enter(wxDialog* shown) override {
    dialog = shown;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override { dialog = nullptr; }
};

// The file dialog as a user drives it: Ctrl+L, a full path typed into the location field, Enter.
// The dialog then still shows the folder it started in, not the folder of the typed path. (GTK's
// dialog; the Windows dialog has no location field of its own.)
TEST_F(MemoryMapPage, AFullPathTypedIntoTheFileDialogIsTheFileChosen) {
  PageMap* page = make_page(ReportKind::afile);
  record_jobs(page);
  add_map("typed.map");
  const std::string typed = mapfile::path_text(maps() / "typed.map");
  ASSERT_NE(fs::canonical(mapdir()), fs::canonical(maps()));

  // Types into the dialog once it is on the screen, from a timer that runs inside its modal loop.
  DialogWatcher watcher;
  wxUIActionSimulator input;
  int step = 0;
  const auto deadline = std::chrono::steady_clock::now() + gui_test::generous_timeout;
  auto last_step = std::chrono::steady_clock::now();
  bool gave_up = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const auto now = std::chrono::steady_clock::now();
    wxDialog* dialog = watcher.dialog;
    if (!dialog) return;
    if (now > deadline) {
      gave_up = true;
      dialog->EndModal(wxID_CANCEL);
      return;
    }
    if (!dialog->IsShownOnScreen()) return;
    // A step a quarter of a second after the one before, so that the dialog takes each in turn.
    if (now - last_step < std::chrono::milliseconds(250)) return;
    last_step = now;
    switch (step++) {
      case 0:  // Without a window manager the keyboard goes to the window under the pointer.
        input.MouseMove(dialog->GetScreenRect().GetPosition() + wxPoint(40, 40));
        break;
      case 1: input.Char('L', wxMOD_CONTROL); break;
      case 2: input.Text(typed.c_str()); break;
      // Enter, again each quarter second until the dialog closes: the location field slides in
      // while it fills, and its completion list may take an Enter of its own.
      default: input.Char(WXK_RETURN); break;
    }
  });
  timer.Start(50);
  wxCommandEvent open(wxEVT_BUTTON, page->button_open->GetId());
  open.SetEventObject(page->button_open);
  page->button_open->GetEventHandler()->ProcessEvent(open);
  timer.Stop();

  ASSERT_FALSE(gave_up) << "the dialog did not take the typed path";
  EXPECT_EQ(requests, (std::vector<Request>{{mapfile::path_text(maps()), "typed.map",
                                             ReportKind::afile, "module"}}));
  EXPECT_EQ(page->filedir, wxString::FromUTF8(mapfile::path_text(maps())));
  EXPECT_EQ(page->filename, "typed.map");
}
#endif

TEST_F(MemoryMapPage, CallsPostedForADestroyedPageAreDropped) {
  PageMap* page = make_page(ReportKind::afile);
  add_map("app.map");
  std::optional<mapfile::ParseMapFile> kept;
  page->start_job = [&](mapfile::ParseMapFile job) { kept.emplace(std::move(job)); };
  page->open_map_file(wxString::FromUTF8(maps().string()), "app.map");
  ASSERT_TRUE(kept);
  delete page;
  // The job runs after its page is gone; everything it posts finds no page and does nothing.
  std::thread job([&] { (void)kept->run(); });
  job.join();
  gui_test::pump_pending();
  EXPECT_TRUE(fs::exists(mapdir() / "app.txt"));
}

using testing::big_ofile_page;

TEST(ReportView, ShowsBigPagesLikeAPlainHtmlWindowWhileTheEventLoopRuns) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "report view", wxDefaultPosition, wxSize(1200, 700));
  auto* view = new ReportView(frame, wxID_ANY, wxDefaultPosition, wxSize(1100, 600));
  auto* plain = new wxHtmlWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(1100, 600));
  frame->Show();
  // The largest report of the benchmark map has about 8,000 object files.
  const wxString page = wxString::FromUTF8(big_ofile_page(8000));

  // A timer ticks while the page is parsed: the longest gap between ticks is the longest time the
  // window went without handling events.
  using clock = std::chrono::steady_clock;
  clock::time_point last = clock::now();
  clock::duration longest{};
  int ticks = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const auto now = clock::now();
    longest = std::max(longest, now - last);
    last = now;
    ++ticks;
  });
  timer.Start(5);
  const auto start = last = clock::now();
  view->SetPage(page);
  const auto view_done = clock::now();
  longest = std::max(longest, view_done - last);
  timer.Stop();

  last = clock::now();
  plain->SetPage(page);
  const auto plain_time = clock::now() - last;

  EXPECT_EQ(view->ToText(), plain->ToText());
  EXPECT_EQ(view->GetInternalRepresentation()->GetHeight(),
            plain->GetInternalRepresentation()->GetHeight());
  using ms = std::chrono::milliseconds;
  std::printf(
      "[ figures  ] SetPage of an 8000-row ofile report (%zu KB): plain wxHtmlWindow blocks %lld "
      "ms; ReportView takes %lld ms, longest stretch without events %lld ms (%d timer ticks)\n",
      page.utf8_string().size() / 1024,
      static_cast<long long>(std::chrono::duration_cast<ms>(plain_time).count()),
      static_cast<long long>(std::chrono::duration_cast<ms>(view_done - start).count()),
      static_cast<long long>(std::chrono::duration_cast<ms>(longest).count()), ticks);
  frame->Destroy();
  gui_test::pump_pending();
}

TEST(ReportView, APagePostedDuringAParseReplacesIt) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "report view");
  auto* view = new ReportView(frame, wxID_ANY, wxDefaultPosition, wxSize(800, 500));
  frame->Show();
  view->slice = std::chrono::milliseconds(0);  // let the event loop run after every tag
  const wxString small = wxString::FromUTF8(mapfile::notice_page("next.map"));
  bool parsing = false, posted_ran_during_parse = false;
  wxTheApp->CallAfter([&] {
    posted_ran_during_parse = parsing;
    view->SetPage(small);
  });
  parsing = true;
  view->SetPage(wxString::FromUTF8(big_ofile_page(300)));
  parsing = false;
  EXPECT_TRUE(posted_ran_during_parse);
  EXPECT_EQ(*view->GetParser()->GetSource(), small);
  EXPECT_EQ(view->ToText().Trim().Trim(false), "parsing next.map ...");
  frame->Destroy();
  gui_test::pump_pending();
}

}  // namespace
}  // namespace pages
