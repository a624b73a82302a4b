// The cross-reference page in a real window: what the two steps of a job show, the detail fields,
// the search, "Copy" and drops on the notebook.

#include "pages/page_map1.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "gui_test_support.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"
#include "mapfile/xref/xref_job.h"

namespace pages {
namespace {

namespace fs = std::filesystem;
using gui_test::pump_until;

// An empty name gives the fixture folder itself with a trailing separator, which the last test
// passes as the folder of its map.
fs::path fixture(const std::string& name) { return fs::path(PARSETOOL_FIXTURES) / name; }

std::string text_of(wxTreeCtrl* tree, const wxTreeItemId& item) {
  return tree->GetItemText(item).utf8_string();
}

// Gives an empty string while the tree has no root, so the wait loops can poll it before a job has
// shown anything.
std::string root_label(wxTreeCtrl* tree) {
  return tree->GetRootItem().IsOk() ? text_of(tree, tree->GetRootItem()) : std::string();
}

// The items below `item` as "label(child child) label", the form mapfile tests use for models.
// Expands every branch on the way, which makes the items of a lazily filled tree.
std::string shown_below(wxTreeCtrl* tree, const wxTreeItemId& item) {
  // The expansion has to come before GetFirstChild: a lazily filled branch has no items to iterate
  // until it is opened. It also leaves the whole tree open, so any check for collapsed branches
  // must run before this call.
  tree->Expand(item);
  std::string out;
  wxTreeItemIdValue cookie;
  for (auto child = tree->GetFirstChild(item, cookie); child.IsOk();
       child = tree->GetNextChild(item, cookie)) {
    if (!out.empty()) out += ' ';
    out += text_of(tree, child);
    if (tree->ItemHasChildren(child)) out += "(" + shown_below(tree, child) + ")";
  }
  return out;
}

// Writes a model in the same form as shown_below writes a tree, so the two strings can be compared
// directly. A file a.o with one symbol f gives "a.o(f)"; an empty model gives an empty string.
std::string show(const mapfile::TreeModel& model) {
  std::string out;
  for (const auto& node : model) {
    if (!out.empty()) out += ' ';
    out += node.label;
    if (!node.children.empty()) out += "(" + show(node.children) + ")";
  }
  return out;
}

// The item reached from the root through `labels`, expanding on the way; invalid when none.
wxTreeItemId item_by_labels(wxTreeCtrl* tree, const std::vector<std::string>& labels) {
  // Only the parents of the result are expanded, not the result itself, so a caller can still ask
  // whether the returned item is open. The root is opened as soon as there is one label to look
  // up; with no labels the root is returned untouched. Among siblings with equal labels the last
  // one wins.
  wxTreeItemId item = tree->GetRootItem();
  for (const std::string& label : labels) {
    tree->Expand(item);
    wxTreeItemIdValue cookie;
    wxTreeItemId found;
    for (auto child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie))
      if (text_of(tree, child) == label) found = child;
    if (!found.IsOk()) return {};
    item = found;
  }
  return item;
}

// Gives an empty string both when the clipboard can't be opened and when it holds no text.
wxString clipboard_text() {
  wxString text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) text = data.GetText();
    wxTheClipboard->Close();
  }
  return text;
}

class PageMap1Test : public testing::Test {
 protected:
  // Builds the page inside a notebook as its constructor expects, because it sets its drop target
  // on the parent. The intermediate files go to a temporary folder instead of the tool's own. The
  // frame must be on screen before a test runs, since some tests check positions and scrolling.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "cross-reference page", wxDefaultPosition,
                        wxSize(1300, 800));
    frame_ref = frame;
    notebook = new wxAuiNotebook(frame);
    page = new PageMap1(notebook, folder.path(), mapfile::IntermediateFiles::in(folder.path()));
    notebook->AddPage(page, " Cross Reference Table ");
    frame->Show();
    pump_until([this] { return frame->IsShownOnScreen(); });
  }

  // Destroy() on a frame only schedules the deletion, so events are pumped until the weak
  // reference turns null. A test that has already destroyed its frame leaves the reference null,
  // and both steps then do nothing.
  void TearDown() override {
    if (frame_ref) frame_ref->Destroy();
    pump_until([this] { return !frame_ref; });
  }

  // Starts an analysis as the dialog does and waits until the page shows its data set.
  void analyse(const fs::path& map) {
    page->start_analysis(wxString::FromUTF8(map.parent_path().string()),
                         wxString::FromUTF8(map.filename().string()));
    // The job runs on its own thread and its results reach the page through posted calls, so
    // events must be pumped before anything shows. Both trees are filled in one GUI step, so once
    // the left root carries the new name the right tree can be read too. ASSERT_TRUE leaves only
    // this helper on failure, not the calling test.
    const std::string root = map.filename().string() + "_original";
    ASSERT_TRUE(pump_until([&] { return root_label(page->tree1) == root; })) << map;
  }

  // Writes a small map file: one 8-byte section .text.f1 from lib/a.a(m.o), then the
  // cross-reference heading with `table` as its rows. Binary mode keeps each line end a single
  // "\n" on every platform. The stream is a temporary, so the file is flushed and closed before
  // the path is returned.
  fs::path write_map(const std::string& name, const std::string& table) {
    fs::path path = maps.path() / name;
    std::ofstream(path, std::ios::binary)
        << "Archive member included\n"
           " .text.f1       0x00000000        0x8 lib/a.a(m.o)\n"
           "OUTPUT(app.elf elf32-littlearm)\n\nCross Reference Table\n\nSymbol    File\n"
        << table;
    return path;
  }

  mapfile::testing::TempDir folder;  // the intermediate files
  mapfile::testing::TempDir maps;
  // The window pointers own nothing: the frame deletes the notebook and the page with it. After
  // the frame has gone only frame_ref may be consulted, as it is the one that turns null.
  wxFrame* frame = nullptr;
  wxWeakRef<wxFrame> frame_ref;
  wxAuiNotebook* notebook = nullptr;
  PageMap1* page = nullptr;
};

TEST_F(PageMap1Test, HasItsControlsInTabOrderWithTheirCaptionsAndSizes) {
  // wxWidgets lists children in the order they were created, which is also the default Tab order.
  const wxWindowList& children = page->GetChildren();
  std::vector<wxWindow*> order(children.begin(), children.end());
  EXPECT_EQ(order, (std::vector<wxWindow*>{page->tree1, page->tree2, page->label1, page->label2,
                                           page->search, page->button_open}));
  EXPECT_EQ(page->button_open->GetLabel(), "Choose file");
  EXPECT_EQ(page->label1->GetMinSize(), wxSize(1150, 30));
  EXPECT_EQ(page->label2->GetMinSize(), wxSize(60, 30));
  EXPECT_EQ(page->search->GetMinSize(), wxSize(250, 30));
  EXPECT_EQ(page->GetBackgroundColour(), wxColour("#EEEEEE"));
  EXPECT_TRUE(page->tree1->IsEmpty());
  EXPECT_TRUE(page->tree2->IsEmpty());
  // The trees share the width, 10 pixels apart (the gap is part of the right tree's share).
  EXPECT_EQ(page->tree2->GetPosition().x - page->tree1->GetRect().GetRight() - 1, 10);
  // The sizer halves the width including borders, and only the right tree has a 10-pixel left
  // border. Of 1280 pixels each side gets 640, leaving 640 for the left tree and 630 for the
  // right.
  EXPECT_EQ(page->tree1->GetSize().x, page->tree2->GetSize().x + 10);
}

TEST_F(PageMap1Test, ShowsBothRootsWithTheirModelsBelow) {
  analyse(fixture("xref_example.map"));
  const mapfile::CrossRefDataSet* data = page->data_set();
  ASSERT_TRUE(data);
  EXPECT_EQ(root_label(page->tree2), "xref_example.map_parsed");
  for (wxTreeCtrl* tree : {page->tree1, page->tree2}) {
    // The root is open and its first level shows collapsed.
    wxTreeItemId root = tree->GetRootItem();
    EXPECT_TRUE(tree->IsExpanded(root));
    wxTreeItemIdValue cookie;
    for (auto child = tree->GetFirstChild(root, cookie); child.IsOk();
         child = tree->GetNextChild(root, cookie))
      EXPECT_FALSE(tree->IsExpanded(child));
  }
  // Runs after the loop above because shown_below opens every branch.
  EXPECT_EQ(shown_below(page->tree1, page->tree1->GetRootItem()), show(data->rootlist1));
  EXPECT_EQ(shown_below(page->tree2, page->tree2->GetRootItem()), show(data->rootlist2));
  // Pins the left model to literal text: the two comparisons above would also hold if models and
  // trees were all empty. The members under a symbol include the defining one, here m1.o for foo.
  EXPECT_EQ(show(data->rootlist1), "libq.a(foo(m1.o m2.o)) libr.a(baz(m4.o)) main.o(bar(m3.o))");
}

TEST_F(PageMap1Test, AFailedAnalysisShowsItsReasonAsBothRoots) {
  // The reasons are the command line's words.
  struct Case {
    fs::path map;
    std::string reason;
  } cases[] = {
      // No cross-reference table: the job empties two intermediate files and ends.
      {fixture("real/01_x86-i386-kernel-tiny.map"),
       "01_x86-i386-kernel-tiny.map has no cross-reference table (link with -Wl,--cref)"},
      {maps.path() / "missing.map",
       "cannot read " + mapfile::path_text(maps.path() / "missing.map") +
           ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Each case starts from a finished data set and a filled path field, so the bare roots and
    // empty fields checked below must come from the failure and not from a fresh page.
    analyse(fixture("xref_example.map"));
    page->label1->ChangeValue("earlier");
    page->start_analysis(wxString::FromUTF8(mapfile::path_text(c.map.parent_path())),
                         wxString::FromUTF8(mapfile::path_text(c.map.filename())));
    ASSERT_TRUE(pump_until([&] { return root_label(page->tree1) == c.reason; }))
        << root_label(page->tree1);
    // Lets steps still in the queue run, so a later one that replaced the reason would be noticed.
    gui_test::pump_pending();
    for (wxTreeCtrl* tree : {page->tree1, page->tree2}) {
      EXPECT_EQ(root_label(tree), c.reason);
      EXPECT_FALSE(tree->ItemHasChildren(tree->GetRootItem()));
    }
    EXPECT_EQ(page->label1->GetValue(), "");
    EXPECT_EQ(page->label2->GetValue(), "");
    EXPECT_FALSE(page->OnSearch("foo")) << "the trees hold nothing to find";
  }
}

// The fields are looked up by label text alone, so foo gives the same path and size in either
// tree. The order of the cases matters: the last follows one that filled both fields, and so shows
// that a label with no details empties them.
TEST_F(PageMap1Test, DetailFieldsShowThePathAndSizeOfTheSelectedLabel) {
  analyse(fixture("xref_example.map"));
  struct Case {
    wxTreeCtrl* tree;
    std::vector<std::string> labels;
    const char* path;
    const char* size;
  } cases[] = {
      {page->tree1, {"libq.a", "foo"}, "/sdk/libq.a(m1.o)", "16"},
      {page->tree2, {"libr.a"}, "/sdk/libr.a", ""},         // a file's base name, no symbol
      {page->tree1, {"main.o", "bar"}, "build/main.o", "4"},  // only a first-symbol size
      {page->tree2, {"main.o", "libq.a", "foo"}, "/sdk/libq.a(m1.o)", "16"},
      {page->tree1, {"libq.a", "foo", "m1.o"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels.back());
    wxTreeItemId item = item_by_labels(c.tree, c.labels);
    ASSERT_TRUE(item.IsOk());
    // The fields are read with no pumping in between, which relies on the selection handler having
    // run by the time SelectItem returns.
    c.tree->SelectItem(item);
    EXPECT_EQ(page->label1->GetValue(), c.path);
    EXPECT_EQ(page->label2->GetValue(), c.size);
  }
}

TEST_F(PageMap1Test, SelectionBeforeAnyDataSetChangesNothing) {
  page->show_placeholder();
  // Set after show_placeholder, which empties both fields. With no data set installed,
  // fill_detail_fields returns early and the text must survive the selection.
  page->label1->ChangeValue("typed");
  page->tree1->SelectItem(page->tree1->GetRootItem());
  gui_test::pump_pending();
  EXPECT_EQ(page->label1->GetValue(), "typed");
}

TEST_F(PageMap1Test, SearchShowsEveryMatchInRedInItsOpenedBranchAndSelectsTheLast) {
  // In the left tree a.a holds f1 and f2, each with x.o below it, while b.a holds only g. A search
  // for x.o therefore has two matches, both inside a.a.
  analyse(write_map("multi.map",
                    "f1        lib/a.a(m.o)\n"
                    "          lib/b.a(x.o)\n"
                    "f2        lib/a.a(n.o)\n"
                    "          lib/b.a(x.o)\n"
                    "g         lib/b.a(y.o)\n"));
  wxTreeCtrl* tree = page->tree1;
  const wxColour red(255, 0, 0);

  // Case is ignored; the branches of the matches were never opened before.
  EXPECT_TRUE(page->OnSearch("X.O"));
  ASSERT_EQ(page->list_search.size(), 2u);
  for (const wxTreeItemId& item : page->list_search) {
    EXPECT_EQ(text_of(tree, item), "x.o");
    EXPECT_EQ(tree->GetItemTextColour(item), red);
    for (auto parent = tree->GetItemParent(item); parent.IsOk(); parent = tree->GetItemParent(parent))
      EXPECT_TRUE(tree->IsExpanded(parent));
  }
  EXPECT_EQ(text_of(tree, tree->GetItemParent(page->list_search[0])), "f1");
  EXPECT_EQ(text_of(tree, tree->GetItemParent(page->list_search[1])), "f2");
  EXPECT_EQ(tree->GetSelection(), page->list_search[1]);
  // The && matters: looking up g opens b.a on the way, so that lookup runs only if b.a was found
  // open already.
  EXPECT_FALSE(tree->IsExpanded(item_by_labels(tree, {"b.a"})) &&
               tree->IsExpanded(item_by_labels(tree, {"b.a", "g"})));
  // A copy, because the next search clears list_search. The ids stay usable, since a search
  // collapses the tree without replacing its model.
  const std::vector<wxTreeItemId> earlier = page->list_search;

  // A blank at the end is part of the text: nothing matches, the tree closes to its root and the
  // earlier matches turn black.
  tree->Expand(item_by_labels(tree, {"b.a"}));
  EXPECT_FALSE(page->OnSearch("x.o "));
  EXPECT_TRUE(page->list_search.empty());
  // Must come before the next check, whose item_by_labels call opens the root again.
  EXPECT_FALSE(tree->IsExpanded(tree->GetRootItem()));
  EXPECT_FALSE(tree->IsExpanded(item_by_labels(tree, {"a.a"})));
  for (const wxTreeItemId& item : earlier) EXPECT_EQ(tree->GetItemTextColour(item), *wxBLACK);

  // The root's own label never matches; an empty text finds nothing.
  EXPECT_FALSE(page->OnSearch("multi.map_original"));
  EXPECT_FALSE(page->OnSearch(""));
  EXPECT_TRUE(page->list_search.empty());
}

TEST_F(PageMap1Test, SearchScrollsItsSelectedMatchIntoView) {
  // Far more files than the tree has lines: each defines one symbol, and the last match lies deep
  // below the first screen.
  std::string table;
  for (int i = 0; i < 300; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "sym%03d     lib/a.a(m%03d.o)\n", i, i);
    table += line;
  }
  analyse(write_map("many.map", table));
  wxTreeCtrl* tree = page->tree1;
  // The first two targets lie near the end, the second one level deeper than the first; sym005 is
  // near the top, so the tree has to scroll back as well.
  for (const char* text : {"sym297", "m299.o", "sym005"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(page->OnSearch(text));
    const wxTreeItemId selected = tree->GetSelection();
    ASSERT_EQ(selected, page->list_search.back());
    gui_test::pump_pending();  // the scroll and the repaint
    wxRect rect;
    // GetBoundingRect returns false for an item that is not currently visible, so this already
    // fails if the match was not scrolled to.
    ASSERT_TRUE(tree->GetBoundingRect(selected, rect));
    const wxSize client = tree->GetClientSize();
    EXPECT_GE(rect.GetTop(), 0);
    EXPECT_LE(rect.GetBottom(), client.y);
    EXPECT_TRUE(tree->IsVisible(selected));
  }
}

TEST_F(PageMap1Test, SearchBoxRecordsSearchesThatFoundSomething) {
  analyse(fixture("xref_example.map"));
  // Imitates pressing Enter: the event is handed to the box directly and handled before the call
  // returns, so the results can be checked at once.
  auto enter = [&](const wxString& text) {
    page->search->SetValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, page->search->GetId());
    event.SetEventObject(page->search);
    page->search->HandleWindowEvent(event);
  };
  enter("BAZ");
  EXPECT_EQ(page->search->GetValue(), "");
  EXPECT_EQ(page->label1->GetValue(), "/sdk/libr.a(m4.o)");
  enter("nothing like it");
  enter("");
  // The history keeps the text as typed, although matching ignored its case. The failed and the
  // empty search leave no entry.
  EXPECT_EQ(page->search->history(), std::vector<wxString>{"BAZ"});
  EXPECT_TRUE(page->list_search.empty());
}

TEST_F(PageMap1Test, CopyPutsTheRightClickedLabelOnTheClipboard) {
  analyse(fixture("xref_example.map"));
  struct Case {
    int tree_number;
    wxTreeCtrl* tree;
    std::vector<std::string> labels;
  } cases[] = {
      {1, page->tree1, {"libr.a", "baz"}},
      {2, page->tree2, {"main.o", "libq.a"}},
      {1, page->tree1, {"libq.a", "foo", "m2.o"}},
  };
  int first_id = wxID_NONE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels.back());
    wxTreeItemId item = item_by_labels(c.tree, c.labels);
    ASSERT_TRUE(item.IsOk());
    ASSERT_NE(c.tree->GetSelection(), item);  // the right-clicked item, not the selected one
    // Calls the remembering step alone, because the full right-click handler would open a menu and
    // block until it closed. The command event sent below stands for choosing "Copy".
    page->remember_right_click(c.tree_number, item);
    const int id = c.tree_number == 1 ? page->popupID1 : page->popupID2;
    ASSERT_NE(id, wxID_NONE);
    // The third case returns to tree 1, so a second reservation there would change popupID1 and
    // fail the check after the loop.
    if (c.tree_number == 1 && first_id == wxID_NONE) first_id = id;
    wxCommandEvent copy(wxEVT_MENU, id);
    copy.SetEventObject(page);
    page->HandleWindowEvent(copy);
    EXPECT_EQ(clipboard_text(), c.labels.back());
  }
  EXPECT_EQ(page->popupID1, first_id);  // one id per tree for the life of the page
  EXPECT_NE(page->popupID1, page->popupID2);
}

TEST_F(PageMap1Test, ADropOnTheNotebookStartsAnAnalysisAndKeepsTheVisibleTab) {
  auto* other = new wxPanel(notebook);
  // Adds a second tab and brings it to the front, so the page under test is hidden when the files
  // are dropped.
  notebook->AddPage(other, " Memory Map(.a) ", true);
  ASSERT_EQ(notebook->GetSelection(), 1);

  auto* target = dynamic_cast<FileDropTarget*>(notebook->GetDropTarget());
  ASSERT_TRUE(target);
  EXPECT_EQ(target->type, DropKind::crt);
  EXPECT_EQ(target->frame, page);
  wxArrayString dropped;
  dropped.Add(wxString::FromUTF8(fixture("xref_example.map").string()));
  dropped.Add(wxString::FromUTF8(fixture("arm_en.map").string()));
  EXPECT_TRUE(target->OnDropFiles(5, 5, dropped));
  ASSERT_TRUE(pump_until([&] { return root_label(page->tree2) == "xref_example.map_parsed"; }));
  EXPECT_EQ(notebook->GetSelection(), 1);
}

TEST_F(PageMap1Test, TheDataSetPostedLastIsTheOneShown) {
  auto make = [](const std::string& name, mapfile::TreeModel model) {
    auto data = std::make_shared<mapfile::CrossRefDataSet>();
    data->filename = name;
    data->rootlist1 = std::move(model);
    return std::make_shared<const mapfile::CrossRefDetails>(data);
  };
  // Calls the page directly in the order two overlapping jobs could post: both placeholders first,
  // then both data sets.
  page->show_placeholder();
  page->show_placeholder();
  page->show_data_set(make("first.map", {{"a.o", {{"f", {}}}}}));
  page->show_data_set(make("second.map", {}));
  EXPECT_EQ(root_label(page->tree1), "second.map_original");
  EXPECT_EQ(root_label(page->tree2), "second.map_parsed");
  // Empty models: the two roots alone.
  EXPECT_FALSE(page->tree1->ItemHasChildren(page->tree1->GetRootItem()));
  EXPECT_FALSE(page->tree2->ItemHasChildren(page->tree2->GetRootItem()));
  // The label a.o exists only in the first data set, so finding it would mean the search still
  // walked the replaced model.
  EXPECT_FALSE(page->OnSearch("a.o"));
}

TEST_F(PageMap1Test, APageThatIsGoneIgnoresWhatItsJobStillPosts) {
  page->start_analysis(wxString::FromUTF8(fixture("").string()), "xref_example.map");
  // The job is still held by its own thread and keeps the link alive through a shared pointer. The
  // page's destructor detaches the link, so steps that run later find a null page and do nothing.
  frame->Destroy();
  ASSERT_TRUE(pump_until([&] { return !frame_ref; }));
  // The job goes on and posts its data set to a page that no longer exists.
  ASSERT_TRUE(pump_until([&] { return fs::exists(folder.path() / "map_file_parse.txt"); }));
  // Give the job time to post its data set, and the posted call time to run.
  pump_until([] { return false; }, std::chrono::milliseconds(300));
  // Getting here is the check: a posted step that still used the deleted page would touch freed
  // memory.
  SUCCEED();
}

}  // namespace
}  // namespace pages
