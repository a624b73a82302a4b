#pragma once
// `parsetool-cli symbols`: the largest symbols of a map file, with their modules, regions,
// addresses and sizes.

namespace cli {

// `args` are the arguments after "symbols". Returns the exit status: 0 when the list is printed,
// 1 when the map cannot be read (one line on stderr says why), 2 for a usage error (an unknown
// region among them).
int symbols_command(int argc, char** argv);

extern const char* const symbols_usage;

}  // namespace cli
