/*
 * Turns sorted row positions into nested tree nodes by cutting them into runs of equal keys, one
 * run for each node. Both builders only read the index and walk one cursor through its position
 * list: the outer loops find where a run ends, and the innermost loop moves the cursor there.
 * Before a list is filled, its distinct keys are counted so that it can be reserved. Equal keys
 * must stand side by side in the index, since a key that came back later would get a second node.
 */
#include "mapfile/xref/cross_ref_trees.h"

#include <algorithm>

namespace mapfile {
namespace {

using Rank = CrossRefIndex::Rank;
using Row = CrossRefIndex::Row;

// The end of the run of positions from `from` whose rows share `key`.
template <class Positions, class Key>
std::size_t run_end(const CrossRefIndex& index, const Positions& positions, std::size_t from,
                    std::size_t end, Key key) {
  // Reads the row at `from` before any bounds check, so the range must not be empty. In return the
  // result lies past `from`, which keeps the callers' loops moving.
  const auto value = key(index.rows()[positions[from]]);
  while (from < end && key(index.rows()[positions[from]]) == value) ++from;
  return from;
}

// How many distinct values `key` takes in positions [from, end), where equal values stand together;
// `CrossRefIndex::none` is no value.
template <class Positions, class Key>
std::size_t distinct(const CrossRefIndex& index, const Positions& positions, std::size_t from,
                     std::size_t end, Key key) {
  std::size_t count = 0;
  Rank previous = CrossRefIndex::none;
  for (; from < end; ++from) {
    const Rank value = key(index.rows()[positions[from]]);
    // For the ranks 3 3 5 none the count is 2: the second 3 equals its predecessor, and none is
    // left out.
    if (value != previous && value != CrossRefIndex::none) ++count;
    previous = value;
  }
  return count;
}

constexpr auto func_of = [](const Row& r) { return r.func; };
constexpr auto file_of = [](const Row& r) { return r.file; };
constexpr auto func_file_of = [](const Row& r) { return r.func_file; };
constexpr auto other_of = [](const Row& r) { return r.other; };

// One leaf per distinct member of positions [from, end), which stand ordered by member, those
// without member last.
template <class Positions>
void add_members(std::vector<TreeNode>& members, const CrossRefIndex& index,
                 const Positions& positions, std::size_t from, std::size_t end) {
  members.reserve(distinct(index, positions, from, end, other_of));
  Rank previous = CrossRefIndex::none;
  for (; from < end; ++from) {
    const Rank other = index.rows()[positions[from]].other;
    // The same test as in distinct, so the leaves match the number reserved. A symbol whose rows
    // have no member keeps an empty list.
    if (other == CrossRefIndex::none || other == previous) continue;
    add_list(members, index.other(other));
    previous = other;
  }
}

}  // namespace

TreeModel build_rootlist1(const CrossRefIndex& index) {
  const std::vector<Rank>& sorted = index.by_defining_file();
  const std::size_t n = sorted.size();
  TreeModel model;
  model.reserve(distinct(index, sorted, 0, n, func_file_of));
  for (std::size_t i = 0; i < n;) {
    const std::size_t file_end = run_end(index, sorted, i, n, func_file_of);
    std::vector<TreeNode>& symbols =
        add_list(model, index.func_file(index.rows()[sorted[i]].func_file));
    symbols.reserve(distinct(index, sorted, i, file_end, func_of));
    while (i < file_end) {
      const std::size_t symbol_end = run_end(index, sorted, i, file_end, func_of);
      std::vector<TreeNode>& members = add_list(symbols, index.func(index.rows()[sorted[i]].func));
      add_members(members, index, sorted, i, symbol_end);
      // This also steps the outer loop: after the last symbol i equals file_end, where the next
      // defining file starts.
      i = symbol_end;
    }
  }
  return model;
}

Rootlist2 build_rootlist2(const CrossRefIndex& index) {
  const std::vector<Rank>& sorted = index.by_named_file();
  const std::size_t n = sorted.size();
  Rootlist2 out;
  out.model.reserve(distinct(index, sorted, 0, n, file_of));
  for (std::size_t i = 0; i < n;) {
    const std::size_t file_end = run_end(index, sorted, i, n, file_of);
    const Rank file = index.rows()[sorted[i]].file;
    const Rank afile = index.rows()[sorted[i]].afile;
    // Assignment rather than insert, so that a later path with the same base name replaces the
    // earlier one.
    out.dict_file[std::string(index.afile(afile))] = index.file(file);
    std::vector<TreeNode>& defining_files = add_list(out.model, index.afile(afile));
    defining_files.reserve(distinct(index, sorted, i, file_end, func_file_of));
    while (i < file_end) {
      const std::size_t func_file_end = run_end(index, sorted, i, file_end, func_file_of);
      std::vector<TreeNode>& symbols =
          add_list(defining_files, index.func_file(index.rows()[sorted[i]].func_file));
      symbols.reserve(distinct(index, sorted, i, func_file_end, func_of));
      while (i < func_file_end) {
        const Rank func = index.rows()[sorted[i]].func;
        // The cursor can move on before the members are gathered, as they come from rows_of_symbol
        // and not from this run. func has to be read first, because i may now equal n.
        i = run_end(index, sorted, i, func_file_end, func_of);
        // Level 4: the members of every row of the symbol whose archive has this node's base name,
        // in whichever folder; the index holds them ordered by (afile, other).
        std::vector<TreeNode>& members = add_list(symbols, index.func(func));
        const std::span<const Rank> of_symbol = index.rows_of_symbol(func);
        const auto afile_less = [&](Rank position, Rank a) {
          return index.rows()[position].afile < a;
        };
        const std::size_t from = static_cast<std::size_t>(
            std::lower_bound(of_symbol.begin(), of_symbol.end(), afile, afile_less) -
            of_symbol.begin());
        std::size_t to = from;
        while (to < of_symbol.size() && index.rows()[of_symbol[to]].afile == afile) ++to;
        // Rows from archives of one name in different folders are ordered by member together here,
        // so a member found in two folders gives one leaf.
        add_members(members, index, of_symbol, from, to);
      }
    }
  }
  return out;
}

}  // namespace mapfile
