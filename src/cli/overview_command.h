#pragma once
// `parsetool-cli overview`: the region bars and one treemap per region of a map file, as one
// self-contained HTML file.

namespace cli {

// `args` are the arguments after "overview". Returns the exit status: 0 when the file is written,
// 1 when the overview cannot be made or written (one line on stderr says why), 2 for a usage
// error.
int overview_command(int argc, char** argv);

extern const char* const overview_usage;

}  // namespace cli
