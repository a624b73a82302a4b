#pragma once
// The tree models of the cross-reference page. A model is the ordered list of a tree's first-level
// nodes; the root item above them belongs to the page, not to the model.
//
// A label views its text: a model of the cross-reference page views the texts of its data set
// (CrossRefDataSet::texts), where a text that labels many nodes is kept once.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace mapfile {

struct TreeNode {
  std::string_view label;
  std::vector<TreeNode> children;  // in the order added; empty for a leaf

  bool operator==(const TreeNode&) const = default;
};

using TreeModel = std::vector<TreeNode>;

// Appends a node labelled `childname` without children to `parentlist` and returns the new node's
// list of children, for the caller to fill before it adds the next sibling. The reference stays
// valid only until `parentlist` grows again. The label views `childname`'s text.
std::vector<TreeNode>& add_list(std::vector<TreeNode>& parentlist, std::string_view childname);

// The number of nodes of `model`, all levels.
std::size_t count_nodes(const TreeModel& model);

// Calls `visit(node, path)` for every node of `model` in pre-order: a node before its children,
// siblings in their order. `path` holds the node's index among its siblings at each level, from the
// first level down to the node itself.
void walk_preorder(const TreeModel& model,
                   const std::function<void(const TreeNode&, const std::vector<std::size_t>& path)>&
                       visit);

}  // namespace mapfile
