// Symbol sizes as read from a map against the sizes the toolchain states. The fixture project in
// tests/fixtures/symbols (see its make-symbols-fixture) was compiled with -ffunction-sections
// -fdata-sections; symbols_nm.txt is `arm-none-eabi-nm -S -A` of its own objects and archive.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "mapfile/output/path_text.h"
#include "mapfile/symbols/symbol_table.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

struct NmSymbol {
  std::string module;  // as the map writes it: "build/main.o", "lib/libdev.a(adc.o)"
  std::string name;
  std::uint64_t size;
};

// The global symbols that nm gives a size: "file:value size T name", a member as
// "archive:member:value size T name". Upper-case types are global; statics are left out, since a
// map lists no symbol line for them.
std::vector<NmSymbol> sized_globals(const std::string& nm_output) {
  std::vector<NmSymbol> symbols;
  std::istringstream lines(nm_output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.rfind(':');
    if (colon == std::string::npos) continue;
    std::string file = line.substr(0, colon);
    std::istringstream fields(line.substr(colon + 1));
    std::string value, size, type, name;
    if (!(fields >> value >> size >> type >> name)) continue;  // undefined: no value, no size
    if (type.size() != 1 || type[0] < 'A' || type[0] > 'Z') continue;
    if (const std::size_t member = file.find(".a:"); member != std::string::npos)
      file = file.substr(0, member + 2) + "(" + file.substr(member + 3) + ")";
    symbols.push_back({file, name, std::stoull(size, nullptr, 16)});
  }
  return symbols;
}

TEST(SymbolSizes, AgreeWithTheToolchainForTheProjectsOwnObjects) {
  const auto nm = sized_globals(testing::read_file(testing::fixture("symbols/symbols_nm.txt")));
  ASSERT_GE(nm.size(), 10u);
  auto map = read_map_symbols(testing::fixture("symbols/symbols_en.map"));
  ASSERT_TRUE(map.ok()) << map.reason();
  std::map<std::pair<std::string, std::string>, std::uint64_t> listed;
  for (const SymbolRow& row : largest_symbols(map->sections, map->columns, std::nullopt, 0))
    listed[{row.module, row.symbol}] = row.size;

  // Every sized global of the project's objects, with nm's size: functions alone in their
  // sections, an alias, two functions sharing one section, data of odd sizes, and an object
  // whose path holds a blank.
  for (const NmSymbol& symbol : nm) {
    SCOPED_TRACE(symbol.module + " " + symbol.name);
    auto it = listed.find({symbol.module, symbol.name});
    ASSERT_NE(it, listed.end()) << "not listed";
    EXPECT_EQ(it->second, symbol.size);
  }
  // And nothing else from those files: the map lists no symbol that nm does not know.
  std::size_t of_project = 0;
  for (const auto& [key, size] : listed)
    if (key.first.rfind("build/", 0) == 0 || key.first.rfind("lib/", 0) == 0) ++of_project;
  EXPECT_EQ(of_project, nm.size());
}

}  // namespace
}  // namespace mapfile
