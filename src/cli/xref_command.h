#pragma once
// `parsetool-cli xref MAPFILE [--out DIR] [--json FILE]`: the cross-reference analysis without a
// window.

namespace cli {

// `args` are the arguments after "xref". Returns the exit status: 0 done, 1 the analysis ended early
// (one line on standard error says why), 2 a usage error.
int xref_command(int argc, char** argv);

// The command's help.
extern const char* const xref_usage;

}  // namespace cli
