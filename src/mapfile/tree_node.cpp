/*
 * Appends named nodes to a tree and counts its nodes at every depth.
 */
#include "mapfile/tree_node.h"

namespace mapfile {

std::vector<TreeNode>& add_list(std::vector<TreeNode>& parentlist, std::string childname) {
  parentlist.push_back(TreeNode{std::move(childname), {}});
  // This reference dangles once a later push_back makes parentlist reallocate.
  return parentlist.back().children;
}

std::size_t count_nodes(const TreeModel& model) {
  std::size_t n = model.size();
  for (const TreeNode& node : model) n += count_nodes(node.children);
  return n;
}

}  // namespace mapfile
