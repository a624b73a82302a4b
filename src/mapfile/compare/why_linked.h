#pragma once
// Why an archive member, or the member that defines a symbol, was linked: the chain of files and
// symbols from the member down to a file that the link's command line named.

#include <string>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

struct WhyStep {
  std::string file;    // the file that needed `symbol`; empty for the link's command line (-u, entry)
  std::string symbol;
};

struct WhyChain {
  std::string member;          // as written in the map
  std::vector<WhyStep> steps;  // from the member outwards
};

struct WhyAnswer {
  std::vector<WhyChain> chains;  // one per member that the name matches
  // When the name is a symbol defined in a file that was not pulled from an archive: that file.
  std::string defined_in;
};

// `name` is a member ("libc.a(printf.o)", a path before the archive's name is optional), a member's
// file name alone ("printf.o"), or a symbol. Fails when the map has no list of included members or
// the name matches nothing.
Result<WhyAnswer> why_linked(std::string_view map_text, std::string_view name);

// "libc.a(vfprintf.o) <- libc.a(printf.o) (_vfprintf_r) <- build/main.o (printf)". Archives are
// shown by their base names unless `full_paths`; object files as written.
std::string format_why_chain(const WhyChain& chain, bool full_paths);

// The whole answer for `name` as `parsetool-cli why` prints it: one formatted chain a line, or, for
// a symbol defined in a file of the link's command line, the line that says so. Lines end with LF.
std::string format_why_answer(std::string_view name, const WhyAnswer& answer, bool full_paths);

}  // namespace mapfile
