/*
 * Shows a tree of mapfile::TreeNode in a wxTreeCtrl, making items only when they are needed. An
 * item's ChildNodes links it to the model's vector of children, and AddTreeNodes() turns that
 * vector into items, both for the expanding event and for item_at(). The expanded and collapsed
 * events keep a set of item ids, from which collapse_all() works.
 */
#include "pages/model_tree.h"

#include "gui/gui_thread.h"

namespace pages {
namespace {

// What an item with children keeps: the model nodes below it and, once made, their items.
class ChildNodes : public wxTreeItemData {
 public:
  // Borrows the vector from the model. The tree control owns this object and deletes it together
  // with its item.
  explicit ChildNodes(const std::vector<mapfile::TreeNode>* nodes) : nodes(nodes) {}
  const std::vector<mapfile::TreeNode>* nodes;
  std::vector<wxTreeItemId> items;  // empty until the children's items exist
};

}  // namespace

ModelTree::ModelTree(wxTreeCtrl* tree) : tree_(tree) {
  tree_->Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& event) {
    AddTreeNodes(event.GetItem());
    event.Skip();
  });
  tree_->Bind(wxEVT_TREE_ITEM_EXPANDED, [this](wxTreeEvent& event) {
    expanded_.insert(event.GetItem().GetID());
    event.Skip();
  });
  tree_->Bind(wxEVT_TREE_ITEM_COLLAPSED, [this](wxTreeEvent& event) {
    expanded_.erase(event.GetItem().GetID());
    event.Skip();
  });
}

void ModelTree::clear() {
  gui::assert_gui_thread();
  model_ = nullptr;
  tree_->DeleteAllItems();
  // These ids belong to the items just deleted; left here, they would make collapse_all() pass
  // dead items to the control.
  expanded_.clear();
}

void ModelTree::collapse_all() {
  // Each collapse lays out the items that show; with the root collapsed first, only the root shows.
  const wxTreeItemId root = tree_->GetRootItem();
  if (root.IsOk()) tree_->Collapse(root);
  // A copy, because each Collapse() can fire the collapsed event, whose handler erases from
  // expanded_ and would invalidate a loop over the set itself.
  const std::vector<void*> expanded(expanded_.begin(), expanded_.end());
  for (void* id : expanded) tree_->Collapse(wxTreeItemId(id));
  expanded_.clear();
}

void ModelTree::show(const wxString& root_label, const mapfile::TreeModel* model) {
  clear();
  model_ = model;
  wxTreeItemId root = tree_->AddRoot(root_label, -1, -1, model ? new ChildNodes(model) : nullptr);
  if (model && !model->empty()) {
    AddTreeNodes(root);
    tree_->Expand(root);
  }
}

void ModelTree::AddTreeNodes(const wxTreeItemId& parent) {
  if (!parent.IsOk()) return;
  auto* children = static_cast<ChildNodes*>(tree_->GetItemData(parent));
  // Items already present mean the level is done, so an expanding event after item_at() adds no
  // duplicates.
  if (!children || !children->items.empty() || children->nodes->empty()) return;
  children->items.reserve(children->nodes->size());
  for (const mapfile::TreeNode& node : *children->nodes) {
    const bool has_children = !node.children.empty();
    wxTreeItemId item =
        tree_->AppendItem(parent, wxString::FromUTF8(node.label.data(), node.label.size()), -1, -1,
                          has_children ? new ChildNodes(&node.children) : nullptr);
    // Shows the expand button although no child item exists yet; without it the user could not
    // open the branch.
    if (has_children) tree_->SetItemHasChildren(item, true);
    children->items.push_back(item);
  }
}

// For the path {2, 0} this takes the third first-level item, makes its children if needed and
// returns the first of them. An empty path gives the root.
wxTreeItemId ModelTree::item_at(const std::vector<std::size_t>& path) {
  wxTreeItemId item = tree_->GetRootItem();
  if (!model_ || !item.IsOk()) return {};
  for (std::size_t index : path) {
    AddTreeNodes(item);
    auto* children = static_cast<ChildNodes*>(tree_->GetItemData(item));
    if (!children || index >= children->items.size()) return {};
    item = children->items[index];
  }
  return item;
}

}  // namespace pages
