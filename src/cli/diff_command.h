#pragma once
// `parsetool-cli diff`: how the memory usage of every archive (or object file) changed between two
// map files, per region, with the regions' totals and their shares of the regions' lengths.

namespace cli {

// `args` are the arguments after "diff". Returns the exit status: 0 when the diff is printed, 1
// when a map cannot be read (one line on stderr says why), 2 for a usage error.
int diff_command(int argc, char** argv);

extern const char* const diff_usage;

}  // namespace cli
