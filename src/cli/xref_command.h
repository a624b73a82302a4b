#pragma once
// `parsetool-cli xref MAPFILE [--out DIR] [--json FILE]`: the cross-reference analysis without a
// window.

// `args` are the words after "xref". Returns the exit status: 0 done, 1 the analysis ended early
// (one line on standard error says why), 2 a usage error.
int xref_command(int argc, char** argv);

extern const char* const xref_usage;
