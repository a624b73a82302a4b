#pragma once
// `parsetool-cli why`: why an archive member, or the member that defines a symbol, was linked.

namespace cli {

// `args` are the arguments after "why". Returns the exit status: 0 when the answer is printed, 1
// when the map cannot be read or the name is unknown (one line on stderr), 2 for a usage error.
int why_command(int argc, char** argv);

extern const char* const why_usage;

}  // namespace cli
