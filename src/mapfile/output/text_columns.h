#pragma once
// Lines of cells laid out in aligned columns for a fixed-width font: columns two blanks apart,
// each as wide as its widest cell (counted in code points of the UTF-8 text), cells padded on the
// left when right-aligned and on the right otherwise; no line ends in blanks. Every line ends
// with LF.

#include <string>
#include <vector>

namespace mapfile {

// `right_aligned[c]` says how column c is aligned; a missing entry means left. Lines may have
// fewer cells than others: the missing ones are empty.
std::string align_columns(const std::vector<std::vector<std::string>>& lines,
                          const std::vector<bool>& right_aligned);

}  // namespace mapfile
