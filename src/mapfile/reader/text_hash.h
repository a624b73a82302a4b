#pragma once
// A hash for texts of a map that are looked up once per line or row: paths, module and member
// names, symbols. It takes eight bytes a step, several times cheaper than the standard hash on
// texts of this length, and spreads them as well over a hash table.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mapfile {

struct TextHash {
  std::size_t operator()(std::string_view text) const noexcept {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * k;
    std::size_t i = 0;
    std::uint64_t word;
    for (; i + 8 <= text.size(); i += 8) {
      std::memcpy(&word, text.data() + i, 8);
      h = (h ^ word) * k;
      h ^= h >> 32;
    }
    if (i < text.size()) {
      word = 0;
      std::memcpy(&word, text.data() + i, text.size() - i);
      h = (h ^ word) * k;
      h ^= h >> 32;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

}  // namespace mapfile
