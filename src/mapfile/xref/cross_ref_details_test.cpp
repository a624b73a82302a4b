#include "mapfile/xref/cross_ref_details.h"

#include <gtest/gtest.h>

namespace mapfile {
namespace {

TEST(CrossRefDetails, PathAndSizeOfALabel) {
  auto data = std::make_shared<CrossRefDataSet>();
  data->symbol_definitions = {{"foo", "/sdk/libq.a(m1.o)", "libq.a"},
                              {"dup", "weak.o", "weak.o"},
                              {"dup", "lib/s.a(strong.o)", "s.a"}};
  data->text_symbol_sizes = {{"foo", "0x0", 0x10, "m"}, {"foo", "0x10", 0x99, "m"}};
  data->first_symbol_sizes = {{"foo", "0x0", 7, "m"}, {"bar", "0x0", 4, "m"},
                              {"bar", "0x4", 5, "m"}, {"Foo", "0x0", 0xffffffffffffffff, "m"}};
  data->dict_file = {{"libq.a", "/sdk/libq.a"}, {"foo", "/not/this"}};
  CrossRefDetails details(data);

  struct Case {
    const char* label;
    const char* path;
    const char* size;
  } cases[] = {
      {"foo", "/sdk/libq.a(m1.o)", "16"},  // a definition wins over dict_file; text size first
      {"dup", "weak.o", ""},                // the first of two definitions
      {"bar", "", "4"},                     // only a first-symbol size, the first of two
      {"Foo", "", "18446744073709551615"},  // case counts
      {"libq.a", "/sdk/libq.a", ""},        // a first-level node of the right tree
      {"app.map_original", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(details.path_of(c.label), c.path) << c.label;
    EXPECT_EQ(details.size_of(c.label), c.size) << c.label;
  }
}

}  // namespace
}  // namespace mapfile
