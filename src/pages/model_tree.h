#pragma once
// A tree control that shows a tree model (mapfile::TreeModel) below a root item of its own.
//
// A data set can hold hundreds of thousands of nodes; creating an item for each would keep the
// window busy for seconds. So items are made one level at a time: a node's children get their items
// when the node is first expanded (or when item_at() needs one of them), in model order. Every item
// the model describes is therefore there whenever the user opens its branch or a search reaches it.
//
// GUI thread only. The model must outlive the items shown for it: show() again, or clear(), before
// it goes.

#include <wx/treectrl.h>

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "mapfile/xref/tree_node.h"

namespace pages {

class ModelTree {
 public:
  // Expanding an item of `tree` creates its children's items.
  explicit ModelTree(wxTreeCtrl* tree);

  wxTreeCtrl* tree() const { return tree_; }

  // Deletes every item and leaves the tree without root.
  void clear();

  // Deletes every item, adds the root `root_label` and, when `model` is not null, the model's first
  // level below it; then expands the root. The first-level items show collapsed.
  void show(const wxString& root_label, const mapfile::TreeModel* model);

  // The model shown below the root, or null.
  const mapfile::TreeModel* model() const { return model_; }

  // The item of the model node at `path` (its index among its siblings at each level, from the first
  // level down), creating the items on the way. Invalid when no model is shown or the path is not in
  // it.
  wxTreeItemId item_at(const std::vector<std::size_t>& path);

  // Collapses every item, the root included. Costs in proportion to the expanded items, not to all
  // the items made so far.
  void collapse_all();

  // Appends the items of the children of the node shown by `parent`, one level, unless they are
  // there already. Items of nodes with children get an expand button.
  void AddTreeNodes(const wxTreeItemId& parent);

 private:
  wxTreeCtrl* tree_;
  const mapfile::TreeModel* model_ = nullptr;
  std::unordered_set<void*> expanded_;  // ids of the expanded items
};

}  // namespace pages
