#pragma once
// The input sections of a memory map together with the symbols that GNU ld lists under each:
//
//    .text.uart_init
//                   0x080009a0       0x24 lib/libdrv.a(uart.o)
//                   0x080009a0                uart_init
//    .text          0x08000138      0x2bc /usr/lib/.../libgcc.a(_udivmoddi4.o)
//                   0x08000138                __udivmoddi4
//
// An input section line holds an address, a size and a module text, after the section's name on
// the same line or on the line before. Its symbols are the lines right under it that hold white
// space, an address, two or more blanks and a name (a demangled C++ name may hold blanks); a
// "(size before relaxing)" line may stand first. Script statements that ld prints in the same shape
// (". = ALIGN (0x4)", "_edata = .", "PROVIDE (end = .)", "ASSERT (...)") are no symbols, and the
// first line of another shape ends the list.
//
// The map lists global symbols only: a static function has its input section (with
// -ffunction-sections) but no symbol line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

struct MapSymbol {
  std::string name;     // without white space at either end
  std::string address;  // as written
  std::uint64_t address_value = 0;
  // From its address up to the next higher address of a symbol of the same input section, or to
  // the section's end: symbols at one address (aliases) get the same size, and a symbol at or past
  // the section's end gets 0.
  std::uint64_t size = 0;

  bool operator==(const MapSymbol&) const = default;
};

struct InputSection {
  std::string section;  // ".text.uart_init", "*fill*" for a fill gap that ld wrote with its fill
                        // bytes; empty when the map gives no name
  std::uint64_t address = 0;
  std::uint64_t size = 0;
  // The input file as written: one word, or the rest of the line when that is a path with blanks
  // (the rule of spaced_module_text). For a fill gap: its fill bytes.
  std::string module;
  std::vector<MapSymbol> symbols;  // in the order of the map

  bool is_fill() const { return section == "*fill*"; }
  bool operator==(const InputSection&) const = default;
};

// Every input section of `memory_map` in text order. Fails when an address or a size of an input
// section line is no hexadecimal number of 64 bits, as the report does.
Result<std::vector<InputSection>> read_input_sections(std::string_view memory_map);

}  // namespace mapfile
