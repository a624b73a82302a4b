/*
 * Parses a "0x" number digit by digit and fails with a reason instead of wrapping round or
 * stopping early.
 */
#include "mapfile/reader/hex.h"

#include <string>

namespace mapfile {

Result<std::uint64_t> parse_hex_u64(std::string_view text) {
  auto bad = [&](const char* why) {
    return Failure{"\"" + std::string(text.substr(0, 64)) + "\" is not a hexadecimal number (" +
                   why + ")"};
  };
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
    return bad("no digits after 0x");
  std::uint64_t value = 0;
  for (char c : text.substr(2)) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return bad("not a hexadecimal digit");
    // Tested before the shift, which would push out the top four bits: sixteen f digits pass, a
    // seventeenth fails, and leading zeros cost nothing.
    if (value >> 60) return bad("more than 64 bits");
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace mapfile
