#pragma once
// `parsetool-cli check`: each memory region of a map file against a budget, for CI pipelines that
// must fail when a region grows too full.

namespace cli {

// `args` are the arguments after "check". Returns the exit status: 0 when every region is within
// its budget, 1 when one is over (or the map cannot be read), 2 for a usage error, an unknown
// region name among them.
int check_command(int argc, char** argv);

extern const char* const check_usage;

}  // namespace cli
