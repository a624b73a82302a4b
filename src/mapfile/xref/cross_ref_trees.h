#pragma once
// The two tree models of the cross-reference page, built from the indexed rows (those with a
// func_file). Siblings stand in ascending code-point order (byte order of the UTF-8 form),
// except the first level of `rootlist2`, which follows the full paths, not their labels.
//
// The labels view the texts that the index views; each list of children is allocated once, at its
// final size.

#include <map>
#include <string>
#include <vector>

#include "mapfile/xref/cross_ref_index.h"

namespace mapfile {

// Defining file > symbol > member: one node per distinct func_file, under it one per distinct symbol
// of its rows, under that one leaf per distinct member of that symbol's rows. A line that names an
// object file by itself adds no leaf.
TreeModel build_rootlist1(const CrossRefIndex& index);

struct Rootlist2 {
  TreeModel model;
  std::map<std::string, std::string> dict_file;
};

// Named file > defining file > symbol > member. One first-level node per distinct full path, in the
// order of the paths, labelled with its base name B; dict_file maps B to the path (the last such
// path wins). Under a symbol S of that node stand the distinct members of every row of S whose
// afile is B, whichever folder that row's archive is in.
Rootlist2 build_rootlist2(const CrossRefIndex& index);

}  // namespace mapfile
