// The overview page in a real window: a fixture's bars and treemap, zooming in and out, the why
// panel, and what a failed job shows.

#include "pages/overview_page.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>

#include "gui_test_support.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"

namespace pages {
namespace {

namespace fs = std::filesystem;
using gui_test::pump_until;
using mapfile::CellKind;
using mapfile::OverviewCell;
using mapfile::PlacedCell;

class OverviewPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "overview page", wxDefaultPosition, wxSize(1200, 800));
    page = new PageOverview(frame, dir.path());
    frame->Show();
    frame->Layout();
    pump_until([this] { return frame->IsShownOnScreen(); });
  }
  void TearDown() override {
    frame->Destroy();
    gui_test::pump_pending();
  }

  // Opens a map file with the real job and waits until it has shown its outcome: a new overview,
  // or the reason it failed.
  void open(const fs::path& path) {
    const mapfile::OverviewResult* before = page->result();
    const wxString name = wxString::FromUTF8(mapfile::path_text(path.filename()));
    page->open_map_file(wxString::FromUTF8(mapfile::path_text(path.parent_path())), name);
    ASSERT_TRUE(pump_until([&] {
      return (page->result() != nullptr && page->result() != before) ||
             page->notice->GetLabel().StartsWith("Could not make the overview of " + name + ":");
    }));
  }

  // The placed cell named `name` among the cells shown; null when there is none.
  const PlacedCell* placed(const std::string& name) const {
    for (const PlacedCell& p : page->treemap->cells())
      if (p.cell->name == name) return &p;
    return nullptr;
  }
  static wxPoint centre(const PlacedCell& p) {
    return wxPoint(int(p.rect.x + p.rect.width / 2), int(p.rect.y + p.rect.height / 2));
  }
  // A point in a nested cell's header strip: the cell itself, not one of its children.
  static wxPoint header(const PlacedCell& p) {
    return wxPoint(int(p.rect.x + p.rect.width / 2), int(p.rect.y + 5));
  }
  void mouse(wxEventType type, const wxPoint& point) {
    wxMouseEvent event(type);
    event.SetPosition(point);
    event.SetEventObject(page->treemap);
    page->treemap->GetEventHandler()->ProcessEvent(event);
  }
  void backspace() {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = WXK_BACK;
    event.SetEventObject(page->treemap);
    page->treemap->GetEventHandler()->ProcessEvent(event);
  }
  std::vector<std::string> crumbs() const {
    std::vector<std::string> out;
    for (const auto& crumb : page->treemap->crumbs()) out.push_back(crumb.text.utf8_string());
    return out;
  }
  std::string why_text() const { return page->why->GetValue().utf8_string(); }

  mapfile::testing::TempDir dir;
  wxFrame* frame = nullptr;
  PageOverview* page = nullptr;
};

TEST_F(OverviewPageTest, ShowsTheBarsOfTheReportAndTheLargestRegionsTreemap) {
  EXPECT_EQ(page->button_open->GetLabel(), "Choose File");
  EXPECT_EQ(page->why_caption->GetLabel(), "Why is it here?");
  for (wxWindow* view : {static_cast<wxWindow*>(page->bars), static_cast<wxWindow*>(page->treemap)}) {
    auto* target = dynamic_cast<FileDropTarget*>(view->GetDropTarget());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->type, DropKind::overview);
  }

  open(mapfile::testing::fixture("arm_en.map"));
  EXPECT_EQ(page->notice->GetLabel(), "arm_en.map");
  // The report's total and limit rows, region by region.
  const auto& regions = page->bars->regions();
  ASSERT_EQ(page->bars->GetItemCount(), 3u);
  ASSERT_EQ(regions.size(), 3u);
  const struct {
    const char* name;
    std::uint64_t used, limit;
  } expected[] = {{"FLASH", 3312, 262144}, {"RAM", 2956, 65536}, {"CCMRAM", 256, 16384}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(regions[i].name, expected[i].name);
    EXPECT_EQ(regions[i].used, expected[i].used);
    EXPECT_EQ(regions[i].limit, expected[i].limit);
  }
  EXPECT_EQ(page->bars->GetSelection(), 0);
  EXPECT_EQ(crumbs(), std::vector<std::string>{"FLASH"});
  for (const char* name : {"libc.a", "libgcc.a", "libdrv.a", "main.o", "*fill*", "memcpy"})
    EXPECT_NE(placed(name), nullptr) << name;

  // Drawn in the core's colours: the fill grey at the centre of the fill cell.
  page->treemap->render_now();
  const PlacedCell* fill = placed("*fill*");
  ASSERT_NE(fill, nullptr);
  const wxImage image = page->treemap->bitmap().ConvertToImage();
  const wxPoint at = centre(*fill);
  EXPECT_EQ(wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)),
            wxColour(0xc4, 0xc4, 0xc4));

  // Choosing another bar shows that region.
  wxCommandEvent select(wxEVT_LISTBOX, page->bars->GetId());
  select.SetInt(1);
  select.SetEventObject(page->bars);
  page->bars->SetSelection(1);
  page->bars->GetEventHandler()->ProcessEvent(select);
  EXPECT_EQ(crumbs(), std::vector<std::string>{"RAM"});
  EXPECT_NE(placed("_impure_ptr"), nullptr);
}

TEST_F(OverviewPageTest, AClickZoomsInTheBreadcrumbAndBackspaceZoomOut) {
  open(mapfile::testing::fixture("arm_en.map"));
  const PlacedCell* libc = placed("libc.a");
  ASSERT_NE(libc, nullptr);
  // A click deep inside the archive zooms one level: into the archive, not the symbol clicked.
  mouse(wxEVT_LEFT_UP, centre(*placed("memcpy")));
  EXPECT_EQ(crumbs(), (std::vector<std::string>{"FLASH", "libc.a"}));
  ASSERT_NE(placed("lib_a-memcpy.o"), nullptr);
  EXPECT_EQ(placed("lib_a-memcpy.o")->depth, 1);
  mouse(wxEVT_LEFT_UP, centre(*placed("lib_a-memcpy.o")));
  EXPECT_EQ(crumbs(), (std::vector<std::string>{"FLASH", "libc.a", "lib_a-memcpy.o"}));
  // A cell without children does not zoom.
  mouse(wxEVT_LEFT_UP, centre(*placed("memcpy")));
  EXPECT_EQ(page->treemap->zoom_path().size(), 3u);

  backspace();
  EXPECT_EQ(crumbs(), (std::vector<std::string>{"FLASH", "libc.a"}));
  mouse(wxEVT_LEFT_UP, centre(*placed("lib_a-strlen.o")));
  EXPECT_EQ(crumbs(), (std::vector<std::string>{"FLASH", "libc.a", "lib_a-strlen.o"}));
  // The region's crumb goes back to the top in one click.
  page->treemap->render_now();
  const auto& first = page->treemap->crumbs().front();
  mouse(wxEVT_LEFT_UP, wxPoint(first.rect.x + 2, first.rect.y + first.rect.height / 2));
  EXPECT_EQ(crumbs(), std::vector<std::string>{"FLASH"});
  backspace();  // at the region: nothing further out
  EXPECT_EQ(crumbs(), std::vector<std::string>{"FLASH"});
}

TEST_F(OverviewPageTest, RightClickAMemberOrASymbolForWhyItIsHere) {
  open(mapfile::testing::fixture("arm_en.map"));
  // A member: libgcc.a's division, pulled in through two other members.
  mouse(wxEVT_LEFT_UP, centre(*placed("libgcc.a")));
  const PlacedCell* member = placed("_udivmoddi4.o");
  ASSERT_NE(member, nullptr);
  ASSERT_TRUE(member->nested);
  mouse(wxEVT_RIGHT_UP, header(*member));
  ASSERT_TRUE(pump_until([&] { return why_text().find("<-") != std::string::npos; }));
  EXPECT_EQ(why_text(),
            "libgcc.a(_udivmoddi4.o) <- libgcc.a(_aeabi_uldivmod.o) (__udivmoddi4) <- "
            "libutil.a(util.o) (__aeabi_uldivmod) <- build/util.o (util_clamp)\n");

  // A symbol of an object on the command line.
  backspace();
  mouse(wxEVT_RIGHT_UP, centre(*placed("main")));
  ASSERT_TRUE(pump_until([&] { return why_text().rfind("main is defined", 0) == 0; }));
  EXPECT_EQ(why_text(),
            "main is defined in build/main.o, a file of the link's command line: no archive "
            "member was linked for it\n");

  // An archive as a whole is no member: the panel says what to click.
  mouse(wxEVT_RIGHT_UP, header(*placed("libc.a")));
  EXPECT_EQ(why_text().rfind("Right-click an archive member or a symbol", 0), 0u);
}

TEST_F(OverviewPageTest, AnAnswerForAMapNoLongerShownIsDropped) {
  std::vector<std::function<void()>> held;
  page->run_in_background = [&](std::function<void()> body) { held.push_back(std::move(body)); };
  open(mapfile::testing::fixture("arm_en.map"));
  mouse(wxEVT_RIGHT_UP, centre(*placed("memcpy")));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(why_text(), "memcpy ...");

  open(mapfile::testing::fixture("twolibs_same_name.map"));
  held.front()();  // the answer about the first map arrives late
  gui_test::pump_pending();
  pump_until([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(why_text().rfind("Right-click an archive member or a symbol", 0), 0u);
}

TEST_F(OverviewPageTest, AFailedJobShowsWhyAndAMapWithoutRegionsSaysSo) {
  const fs::path plain = dir.write("plain.map", "Archive member included\nno memory map\n");
  open(plain);
  const std::string shown = page->notice->GetLabel().utf8_string();
  EXPECT_EQ(shown.rfind("Could not make the overview of plain.map: ", 0), 0u) << shown;
  EXPECT_NE(shown.find("has no memory map"), std::string::npos) << shown;
  EXPECT_EQ(page->treemap->message(), page->notice->GetLabel());
  EXPECT_TRUE(page->treemap->zoom_path().empty());
  EXPECT_EQ(page->bars->GetItemCount(), 0u);

  // A missing file, after a good one: the page no longer shows the good one.
  open(mapfile::testing::fixture("arm_en.map"));
  open(dir / "absent.map");
  EXPECT_EQ(page->notice->GetLabel().rfind("Could not make the overview of absent.map: ", 0), 0u);
  EXPECT_EQ(page->result(), nullptr);
  EXPECT_EQ(page->bars->GetItemCount(), 0u);

  open(mapfile::testing::fixture("host_en.map"));
  EXPECT_NE(page->treemap->message().Find("has no memory regions"), wxNOT_FOUND);
  EXPECT_EQ(page->bars->GetItemCount(), 0u);
}

}  // namespace
}  // namespace pages
