#pragma once
// Text that comes from outside as bytes (a child's output, a console message) made fit for the log.
// No wxWidgets here.

#include <string>
#include <string_view>

namespace build {

// `bytes` as UTF-8, each ill-formed part replaced by U+FFFD: every maximal part that could begin a
// valid sequence but does not complete it counts once, every other stray byte once (the
// replacement practice of Unicode and of the WHATWG decoder). Valid text comes back unchanged.
std::string replace_invalid_utf8(std::string_view bytes);

// One line of a child's output as the log shows it: decoded as above, then without white space at
// either end (blanks, tabs, CR, LF and the other Unicode white space), so indentation is lost.
std::string output_line_text(std::string_view raw_line);

}  // namespace build
