/*
 * Builds, counts and walks label trees held as nested vectors, recursing once per level.
 */
#include "mapfile/xref/tree_node.h"

namespace mapfile {

std::vector<TreeNode>& add_list(std::vector<TreeNode>& parentlist, std::string_view childname) {
  parentlist.push_back(TreeNode{childname, {}});
  return parentlist.back().children;
}

std::size_t count_nodes(const TreeModel& model) {
  std::size_t n = model.size();
  for (const TreeNode& node : model) n += count_nodes(node.children);
  return n;
}

namespace {

void walk(const TreeModel& nodes, std::vector<std::size_t>& path,
          const std::function<void(const TreeNode&, const std::vector<std::size_t>&)>& visit) {
  // One vector serves the whole walk: this slot holds the index at the current level, is
  // overwritten for each sibling and popped at the end. A `visit` that keeps the path must copy
  // it.
  path.push_back(0);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    path.back() = i;
    visit(nodes[i], path);
    walk(nodes[i].children, path, visit);
  }
  path.pop_back();
}

}  // namespace

void walk_preorder(const TreeModel& model,
                   const std::function<void(const TreeNode&, const std::vector<std::size_t>& path)>&
                       visit) {
  std::vector<std::size_t> path;
  walk(model, path, visit);
}

}  // namespace mapfile
