/*
 * Builds a five-node tree with add_list() and checks its count and pre-order walk.
 */
#include "mapfile/xref/tree_node.h"

#include <gtest/gtest.h>

namespace mapfile {
namespace {

TEST(TreeNode, AddListBuildsInOrderAndWalkVisitsInPreOrder) {
  TreeModel model;
  // `a` refers into the first node of `model`, so it is last used before "b" is added, which may
  // move the nodes.
  auto& a = add_list(model, "a");
  add_list(add_list(a, "a1"), "a1x");
  add_list(a, "a2");
  add_list(model, "b");
  EXPECT_EQ(count_nodes(model), 5u);

  std::vector<std::string> seen;
  walk_preorder(model, [&](const TreeNode& node, const std::vector<std::size_t>& path) {
    std::string where;
    for (std::size_t i : path) where += std::to_string(i);
    seen.push_back(std::string(node.label) + "@" + where);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a@0", "a1@00", "a1x@000", "a2@01", "b@1"}));
}

}  // namespace
}  // namespace mapfile
