#pragma once
// Module texts that hold blanks. A toolchain installed under "C:/Program Files (x86)/..." puts blanks
// into the input file that an input-section line names, so the usual "one word up to the line end"
// takes nothing from such a line and its bytes would vanish. The rest of the line is taken as the
// module text instead when it looks like a path: it holds a blank inside, a path separator ("/" or
// "\"), and does not end in a hexadecimal number (an output section's "load address 0x..." in any
// language). ld's "linker stubs" and other words without a separator are no modules.

#include <optional>
#include <string_view>

namespace mapfile {

// `rest` is what follows a section line's size and the blanks after it, up to (not including) the
// line's LF. Returns it without trailing white space when it is a module text that holds blanks;
// nothing otherwise (also for a single word: that one is matched the usual way).
std::optional<std::string_view> spaced_module_text(std::string_view rest);

}  // namespace mapfile
