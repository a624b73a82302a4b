#pragma once
// The cross-reference page (the " Cross Reference Table " tab): two trees side by side, the left one
// by defining file, the right one by referencing file; below them the section size and the defining
// file's path of the selected label, "Choose file" and a search box over the left tree. A pop-up
// "Copy" puts an item's label on the clipboard.
//
// The page starts a ReadMapFile job for a map file chosen in the dialog or dropped anywhere on the
// notebook outside a memory page's report view, and shows what the job posts: first the placeholder
// roots, then the finished data set, which the page owns from then on, or, when the analysis fails,
// its reason as the label of both roots. Several jobs may run at once; the page shows whatever was
// posted last.
//
// GUI thread only, except the job link, whose calls come from job threads and are posted here.

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "mapfile/xref/cross_ref_details.h"
#include "mapfile/xref/intermediate_files.h"
#include "pages/file_drop_target.h"
#include "pages/model_tree.h"
#include "pages/test_search_ctrl.h"

namespace pages {

class PageMap1Link;

class PageMap1 : public wxPanel, public MapFileDropClient {
 public:
  // `parent` is the notebook: the page sets its drop target of kind crt there. The file dialog
  // starts in the tool's `map` folder, and the analyses write their intermediate files there.
  explicit PageMap1(wxWindow* parent);
  // The same with another start folder and other intermediate files.
  PageMap1(wxWindow* parent, std::filesystem::path mapdir, mapfile::IntermediateFiles files);
  ~PageMap1() override;

  // Starts a cross-reference analysis of folder/name; the page keeps no record of the file.
  void start_analysis(const wxString& folder, const wxString& name);
  // A drop on the notebook: kind crt starts an analysis.
  void on_map_file_dropped(DropKind kind, const wxString& folder, const wxString& name) override;

  // What a job asks for, run on the GUI thread: the placeholder roots first, then the data set or,
  // when the analysis failed, its reason as the label of both roots.
  void show_placeholder();
  void show_data_set(std::shared_ptr<const mapfile::CrossRefDetails> details);
  void show_failure(const wxString& reason);

  // The search callback of the search box: finds the labels of the left tree that equal `text`
  // ignoring case, shows each inside its opened branch in red and selects the last one, scrolled
  // into view. Returns true when `text` is not empty and matched at least one item, so that the
  // search box records it.
  bool OnSearch(const wxString& text);

  // The pop-up menu of a right-click: remembers the item's label for "Copy" (what a test can
  // drive), then shows the menu.
  void remember_right_click(int tree_number, const wxTreeItemId& item);

  wxTreeCtrl* tree1 = nullptr;  // by defining file
  wxTreeCtrl* tree2 = nullptr;  // by referencing file
  wxTextCtrl* label1 = nullptr;  // the defining file's path
  wxTextCtrl* label2 = nullptr;  // the section size
  TestSearchCtrl* search = nullptr;
  wxButton* button_open = nullptr;

  wxString treeitem1, treeitem2;  // labels last right-clicked in tree1 and tree2
  int popupID1 = wxID_NONE, popupID2 = wxID_NONE;  // the "Copy" command ids, once reserved
  std::vector<wxTreeItemId> list_search;           // items of tree1 the last search matched

  // The data set shown last, or null before the first analysis has finished.
  const mapfile::CrossRefDataSet* data_set() const {
    return details_ ? &details_->data_set() : nullptr;
  }

 private:
  void OnButton_open(wxCommandEvent& event);
  void OnSelChangedLeft1(wxTreeEvent& event);
  void OnSelChangedLeft2(wxTreeEvent& event);
  void OnSelChangedRight1(wxTreeEvent& event);
  void OnSelChangedRight2(wxTreeEvent& event);
  void OnPopup1(wxCommandEvent& event);
  void OnPopup2(wxCommandEvent& event);

  // Both trees show only a root labelled `label`; the detail fields are emptied.
  void show_roots_alone(const wxString& label);
  // The search without scrolling: collapses the tree, turns the earlier matches black, then finds,
  // selects and reddens the new ones into list_search.
  void mark_matches(const wxString& text);
  void fill_detail_fields(wxTreeCtrl* tree, const wxTreeItemId& item);
  void show_copy_menu(int tree_number);
  static void copy_to_clipboard(const wxString& text);

  std::filesystem::path mapdir_;
  mapfile::IntermediateFiles files_;
  std::unique_ptr<ModelTree> model_tree1_, model_tree2_;
  std::shared_ptr<const mapfile::CrossRefDetails> details_;  // with the installed data set
  std::shared_ptr<PageMap1Link> link_;                       // what jobs post through
};

}  // namespace pages
