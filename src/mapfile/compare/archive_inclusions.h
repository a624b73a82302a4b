#pragma once
// The list at the top of a GNU ld map that says why each archive member was linked:
//
//   Archive member included to satisfy reference by file (symbol)
//
//   lib/libdrv.a(uart.o)          build/main.o (uart_init)
//   /long/path/libgcc.a(_udivmoddi4.o)
//                                 /long/path/libgcc.a(_aeabi_uldivmod.o) (__udivmoddi4)
//   build/libk.a(boot.S.obj)
//                                 (_start)
//
// A member of 29 or more characters has its reason on the next line; shorter ones are padded to the
// reason's column. A reason without a file is a symbol that the link's command line asked for (the
// entry point, -u).

#include <string>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

struct ArchiveInclusion {
  std::string member;    // "lib/libdrv.a(uart.o)", as written
  std::string referrer;  // the file that needed the symbol; empty for the command line
  std::string symbol;    // the symbol it needed, as written (C++ names may hold blanks)

  bool operator==(const ArchiveInclusion&) const = default;
};

// The list under its English heading, or under the Chinese one when the English one is missing. Fails
// when the map has neither.
Result<std::vector<ArchiveInclusion>> read_archive_inclusions(std::string_view map_text);

}  // namespace mapfile
