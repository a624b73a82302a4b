#include "mapfile/reader/module_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace mapfile {
namespace {

struct Case {
  std::string_view rest;
  std::optional<std::string_view> module;
};

TEST(SpacedModuleText, TakesPathsWithBlanksAndNothingElse) {
  const Case cases[] = {
      // toolchains under "Program Files", in both separator styles; trailing white space dropped
      {"c:/program files (x86)/atmel/avr8/lib/gcc/avr/5.4.0/avr6/libgcc.a(_udivmodsi4.o)",
       "c:/program files (x86)/atmel/avr8/lib/gcc/avr/5.4.0/avr6/libgcc.a(_udivmodsi4.o)"},
      {"C:\\Program Files\\GNU Arm\\lib\\thumb\\libc_nano.a(lib_a-memset.o)  \t",
       "C:\\Program Files\\GNU Arm\\lib\\thumb\\libc_nano.a(lib_a-memset.o)"},
      {"build/my project/main.o", "build/my project/main.o"},
      // a single word is matched the usual way, not here
      {"build/main.o", std::nullopt},
      {"build/main.o   ", std::nullopt},
      // an output section's load address, in English and in Chinese, and ld's stubs
      {"load address 0x08001234", std::nullopt},
      {"加载地址 0x08001234", std::nullopt},
      {"linker stubs", std::nullopt},
      // a path that ends in a hexadecimal number is no module either
      {"lib/a b 0x10", std::nullopt},
      // ... but a word that merely looks hexadecimal is
      {"lib/a b/cafe", "lib/a b/cafe"},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(spaced_module_text(c.rest), c.module) << c.rest;
}

}  // namespace
}  // namespace mapfile
