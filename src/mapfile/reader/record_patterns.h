#pragma once
// The line patterns that scan most of a map (the input-section lines of the memory map, and the
// two symbol-size patterns over the archive-member part), each with a hand-written matcher that
// answers for it on ASCII text: a large map is scanned at the speed of a byte loop, and the
// general matcher is asked only where a character outside ASCII has to be classed (\w, \s).
//
// Each matcher gives exactly the matches and groups of its expression; records_test.cpp holds the
// two to the same results.

#include "mapfile/reader/pattern.h"

namespace mapfile {

struct RecordPattern {
  const char* expression;
  QuickMatcher quick;
};

// Input-section lines: "(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n", or a module text that holds blanks
// (records.cpp tells how the two branches share their first word).
extern const RecordPattern section_line_pattern;

// Function-section lines, with the numbers on the same line or after the line end.
extern const RecordPattern text_symbol_pattern;

// A section line with the first symbol line under it.
extern const RecordPattern first_symbol_pattern;

}  // namespace mapfile
