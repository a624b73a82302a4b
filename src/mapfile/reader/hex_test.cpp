/*
 * Runs parse_hex_u64 over a table of texts at the edges of what it accepts, where an entry without
 * a value must fail.
 */
#include "mapfile/reader/hex.h"

#include <gtest/gtest.h>

#include <optional>

namespace mapfile {
namespace {

TEST(ParseHex, ReadsTheWholeUnsigned64BitRangeAndRejectsTheRest) {
  struct Case {
    const char* text;
    // Empty means that parsing must fail with the common part of the message.
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0x0", 0},
      {"0x08000000", 0x08000000},
      {"0xDeadBeef", 0xdeadbeef},
      {"0xffffffffffffffff", UINT64_MAX},
      {"0x0000000000000000ffffffffffffffff", UINT64_MAX},  // leading zeros do not overflow
      {"0x10000000000000000", std::nullopt},               // 2^64
      {"0x", std::nullopt},
      {"0x12g4", std::nullopt},
      {"0x_1", std::nullopt},
      {"0x１", std::nullopt},  // a full-width digit is a word character, not a hex digit
      {"12", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = parse_hex_u64(c.text);
    // ASSERT comes first in both branches, since the value exists only on success and the reason
    // is meant for failure.
    if (c.value) {
      ASSERT_TRUE(got.ok()) << c.text << ": " << got.reason();
      EXPECT_EQ(*got, *c.value) << c.text;
    } else {
      ASSERT_FALSE(got.ok()) << c.text;
      EXPECT_NE(got.reason().find("not a hexadecimal number"), std::string::npos) << got.reason();
    }
  }
}

}  // namespace
}  // namespace mapfile
