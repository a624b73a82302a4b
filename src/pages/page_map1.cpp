#include "pages/page_map1.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/wupdlock.h>

#include <functional>
#include <string_view>
#include <utility>

#include "app/tool_folders.h"
#include "gui/gui_thread.h"
#include "gui/wx_path.h"
#include "mapfile/xref/xref_job.h"

namespace pages {

// What a ReadMapFile job holds of the page. Its calls come from the job's thread; each posts its step
// to the GUI thread, where the step finds the page, unless the page has gone in the meantime.
class PageMap1Link : public mapfile::CrossRefPage,
                     public std::enable_shared_from_this<PageMap1Link> {
 public:
  explicit PageMap1Link(PageMap1* page) : page_(page) {}

  void show_placeholder() override {
    post([](PageMap1& page) { page.show_placeholder(); });
  }

  void show_data_set(std::shared_ptr<const mapfile::CrossRefDataSet> data_set) override {
    // The lookups of the detail fields are built here, on the job's thread, not on the GUI's.
    auto details = std::make_shared<const mapfile::CrossRefDetails>(std::move(data_set));
    post([details](PageMap1& page) { page.show_data_set(details); });
  }

  void show_failure(std::string reason) override {
    post([reason = std::move(reason)](PageMap1& page) {
      page.show_failure(wxString::FromUTF8(reason));
    });
  }

  // GUI thread: the page is going; steps posted from now on find no page.
  void detach() { page_ = nullptr; }

 private:
  void post(std::function<void(PageMap1&)> step) {
    gui::post_to_gui_thread([self = shared_from_this(), step = std::move(step)] {
      if (self->page_) step(*self->page_);
    });
  }

  PageMap1* page_;  // read and cleared on the GUI thread only
};

namespace {

constexpr const char* placeholder_root = "please waiting ... ";

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Tells whether a label equals the search text once both are in lower case, letters beyond ASCII
// included. Labels are UTF-8 and almost all ASCII, whose lower case stays ASCII: those are compared
// byte by byte, the others through wxString.
class LabelMatcher {
 public:
  explicit LabelMatcher(const wxString& text) : lowered_(text.Lower().utf8_string()) {}

  bool matches(std::string_view label) const {
    if (is_ascii(label)) {
      if (label.size() != lowered_.size()) return false;
      for (std::size_t i = 0; i < label.size(); ++i)
        if (ascii_lower(label[i]) != lowered_[i]) return false;
      return true;
    }
    return wxString::FromUTF8(label.data(), label.size()).Lower().utf8_string() == lowered_;
  }

 private:
  std::string lowered_;
};

}  // namespace

PageMap1::PageMap1(wxWindow* parent)
    : PageMap1(parent, app::tool_folders().mapdir,
               {app::tool_folders().map_file_tmp, app::tool_folders().map_file_func,
                app::tool_folders().map_file_parse}) {}

PageMap1::PageMap1(wxWindow* parent, std::filesystem::path mapdir, mapfile::IntermediateFiles files)
    : wxPanel(parent),
      mapdir_(std::move(mapdir)),
      files_(std::move(files)),
      link_(std::make_shared<PageMap1Link>(this)) {
  SetBackgroundColour(wxColour("#EEEEEE"));

  // Created in Tab order.
  tree1 = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE);
  tree2 = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE);
  label1 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1150, 30));
  label2 = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(60, 30));
  search = new TestSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(250, 30), 0,
                              [this](const wxString& text) { return OnSearch(text); });
  button_open = new wxButton(this, wxID_ANY, "Choose file", wxDefaultPosition, wxSize(100, 30));
  model_tree1_ = std::make_unique<ModelTree>(tree1);
  model_tree2_ = std::make_unique<ModelTree>(tree2);

  // The trees share the width equally and take all the height the two rows below leave; the rows
  // keep their natural widths at the left.
  auto* trees = new wxBoxSizer(wxHORIZONTAL);
  trees->Add(tree1, 1, wxEXPAND | wxLEFT, 0);
  trees->Add(tree2, 1, wxEXPAND | wxLEFT, 10);
  auto* fields = new wxBoxSizer(wxHORIZONTAL);
  fields->Add(label2, 1, wxALIGN_LEFT | wxLEFT, 0);
  fields->Add(label1, 1, wxALIGN_LEFT | wxLEFT, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(button_open, 0, wxALIGN_LEFT | wxLEFT, 0);
  buttons->Add(search, 0, wxALIGN_LEFT | wxLEFT, 10);
  auto* page = new wxBoxSizer(wxVERTICAL);
  page->Add(trees, 1, wxEXPAND | wxALL, 10);
  page->Add(fields, 0, wxALIGN_LEFT | wxALL, 10);
  page->Add(buttons, 0, wxALIGN_LEFT | wxALL, 10);
  SetSizer(page);

  button_open->Bind(wxEVT_BUTTON, &PageMap1::OnButton_open, this);
  tree1->Bind(wxEVT_TREE_SEL_CHANGED, &PageMap1::OnSelChangedLeft1, this);
  tree2->Bind(wxEVT_TREE_SEL_CHANGED, &PageMap1::OnSelChangedLeft2, this);
  tree1->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &PageMap1::OnSelChangedRight1, this);
  tree2->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &PageMap1::OnSelChangedRight2, this);

  // On the notebook, not on the page: a file dropped anywhere in the notebook that has no target of
  // its own (the tab row, this page, a memory page outside its report view) lands here.
  parent->SetDropTarget(new FileDropTarget(this, DropKind::crt));
}

PageMap1::~PageMap1() {
  link_->detach();
  for (int id : {popupID1, popupID2})
    if (id != wxID_NONE) UnreserveControlId(id);
  // The notebook's target points at this page; when the page goes before the notebook, so does it.
  wxWindow* notebook = GetParent();
  if (notebook && !notebook->IsBeingDeleted()) {
    auto* target = dynamic_cast<FileDropTarget*>(notebook->GetDropTarget());
    if (target && target->frame == this) notebook->SetDropTarget(nullptr);
  }
}

void PageMap1::start_analysis(const wxString& folder, const wxString& name) {
  gui::assert_gui_thread();
  mapfile::ReadMapFile(link_, gui::to_path(folder), name.utf8_string(), files_).start();
}

void PageMap1::on_map_file_dropped(DropKind kind, const wxString& folder, const wxString& name) {
  if (kind == DropKind::crt) start_analysis(folder, name);
}

void PageMap1::OnButton_open(wxCommandEvent&) {
  wxFileDialog dialog(this, "choose map file", gui::to_wx(mapdir_), wxString(), "*.map", wxFD_OPEN);
  if (dialog.ShowModal() != wxID_OK) return;
  // The folder and name of the chosen path: GetDirectory() is the folder the dialog was showing,
  // which is not the file's when the user typed a path into it.
  wxString folder, name;
  split_dropped_path(dialog.GetPath(), folder, name);
  start_analysis(folder, name);
}

void PageMap1::show_placeholder() {
  gui::assert_gui_thread();
  show_roots_alone(placeholder_root);
}

void PageMap1::show_failure(const wxString& reason) {
  gui::assert_gui_thread();
  show_roots_alone(reason);
}

void PageMap1::show_roots_alone(const wxString& label) {
  model_tree1_->show(label, nullptr);
  model_tree2_->show(label, nullptr);
  label1->ChangeValue(wxString());
  label2->ChangeValue(wxString());
  list_search.clear();  // their items are gone
}

void PageMap1::show_data_set(std::shared_ptr<const mapfile::CrossRefDetails> details) {
  gui::assert_gui_thread();
  // The items of the trees point into the installed data set: keep it until they are replaced.
  auto previous = std::exchange(details_, std::move(details));
  list_search.clear();
  const mapfile::CrossRefDataSet& data = details_->data_set();
  const wxString name = wxString::FromUTF8(data.filename);
  model_tree1_->show(name + "_original", &data.rootlist1);
  model_tree2_->show(name + "_parsed", &data.rootlist2);
}

void PageMap1::fill_detail_fields(wxTreeCtrl* tree, const wxTreeItemId& item) {
  if (!details_ || !item.IsOk()) return;
  const std::string label = tree->GetItemText(item).utf8_string();
  label1->ChangeValue(wxString::FromUTF8(details_->path_of(label)));
  label2->ChangeValue(wxString::FromUTF8(details_->size_of(label)));
}

void PageMap1::OnSelChangedLeft1(wxTreeEvent& event) { fill_detail_fields(tree1, event.GetItem()); }
void PageMap1::OnSelChangedLeft2(wxTreeEvent& event) { fill_detail_fields(tree2, event.GetItem()); }

bool PageMap1::OnSearch(const wxString& text) {
  gui::assert_gui_thread();
  {
    wxWindowUpdateLocker no_repaint(tree1);
    mark_matches(text);
  }
  // Once the tree is thawed, so that it knows where its items are now: the selected match, the
  // last, scrolls into view.
  if (!list_search.empty()) tree1->EnsureVisible(list_search.back());
  return !list_search.empty();
}

void PageMap1::mark_matches(const wxString& text) {
  model_tree1_->collapse_all();  // the root included
  for (const wxTreeItemId& item : list_search) tree1->SetItemTextColour(item, *wxBLACK);
  list_search.clear();
  if (text.empty()) return;

  // The walk covers the model, not only the items made so far; a match gets its item on the way.
  if (const mapfile::TreeModel* model = model_tree1_->model()) {
    const LabelMatcher matcher(text);
    std::vector<std::vector<std::size_t>> found;
    mapfile::walk_preorder(*model, [&](const mapfile::TreeNode& node,
                                       const std::vector<std::size_t>& path) {
      if (matcher.matches(node.label)) found.push_back(path);
    });
    for (const auto& path : found)
      if (wxTreeItemId item = model_tree1_->item_at(path); item.IsOk()) list_search.push_back(item);
  }
  for (const wxTreeItemId& item : list_search) {
    // Selecting opens the branch around the item and fills the detail fields; an item that is
    // selected already sends no notification, so its fields are filled here.
    if (tree1->IsSelected(item))
      fill_detail_fields(tree1, item);
    else
      tree1->SelectItem(item);
    tree1->SetItemTextColour(item, wxColour(255, 0, 0));
  }
}

void PageMap1::OnSelChangedRight1(wxTreeEvent& event) {
  remember_right_click(1, event.GetItem());
  show_copy_menu(1);
}

void PageMap1::OnSelChangedRight2(wxTreeEvent& event) {
  remember_right_click(2, event.GetItem());
  show_copy_menu(2);
}

void PageMap1::remember_right_click(int tree_number, const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  wxTreeCtrl* tree = tree_number == 1 ? tree1 : tree2;
  (tree_number == 1 ? treeitem1 : treeitem2) = tree->GetItemText(item);
  int& id = tree_number == 1 ? popupID1 : popupID2;
  if (id == wxID_NONE) {
    // One id per tree for the life of the page, reserved at its first right-click.
    id = NewControlId();
    Bind(wxEVT_MENU, tree_number == 1 ? &PageMap1::OnPopup1 : &PageMap1::OnPopup2, this, id);
  }
}

void PageMap1::show_copy_menu(int tree_number) {
  const int id = tree_number == 1 ? popupID1 : popupID2;
  if (id == wxID_NONE) return;
  wxMenu menu;
  menu.Append(id, "Copy");
  PopupMenu(&menu);  // at the mouse position; returns when the menu has closed
}

void PageMap1::OnPopup1(wxCommandEvent&) { copy_to_clipboard(treeitem1); }
void PageMap1::OnPopup2(wxCommandEvent&) { copy_to_clipboard(treeitem2); }

void PageMap1::copy_to_clipboard(const wxString& text) {
  auto data = std::make_unique<wxTextDataObject>();
  // A clipboard held by another program may refuse once; a second refusal is left without a word.
  if (!wxTheClipboard->IsOpened()) wxTheClipboard->Open();
  if (!wxTheClipboard->IsOpened()) wxTheClipboard->Open();
  if (!wxTheClipboard->IsOpened()) return;
  data->SetText(text);
  wxTheClipboard->SetData(data.release());  // the clipboard owns it now
  wxTheClipboard->Close();
}

}  // namespace pages
