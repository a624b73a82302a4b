#pragma once
// Numbers captured from map lines: "0x" followed by word characters. The patterns admit any word
// character after "0x", so a capture may hold no hexadecimal number at all; that is a failure, and so
// is a value beyond 64 bits.

#include <cstdint>
#include <string_view>

#include "mapfile/result.h"

namespace mapfile {

Result<std::uint64_t> parse_hex_u64(std::string_view text);

}  // namespace mapfile
