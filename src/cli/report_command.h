#pragma once
// `parsetool-cli report`: the memory usage report of one map file, computed by the same job as the
// memory map pages, written as <stem>.csv, <stem>.html and <stem>.txt and printed as text.

namespace cli {

// `args` are the arguments after "report". Returns the exit status: 0 when the three files are
// written, 1 when the job ends early (one line on stderr says why), 2 for a usage error.
int report_command(int argc, char** argv);

// The usage lines of the command, for the program's help.
extern const char* const report_usage;

}  // namespace cli
