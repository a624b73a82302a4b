// The cross-reference analysis over every real map of the fixtures: invariants that tie the two tree
// models, the count table and the definitions together, and the same analysis for the English,
// Chinese and CR LF forms of one link.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "mapfile/reader/path_rules.h"
#include "mapfile/test_files.h"
#include "mapfile/xref/xref_job.h"
#include "mapfile/xref/xref_test_support.h"

namespace mapfile {
namespace {

using testing::fixture;
using testing::read_file;
using testing::TempDir;

const char* const maps_with_table[] = {
    "arm_en.map",
    "arm_zh.map",
    "arm_crlf.map",
    "host_en.map",
    "twolibs_same_name.map",
    "real/15_xtensa-esp32-idf-cmake-cref.map",
    "real/19_arm-stm32h7-touchgfx-cpp-cref.map",
};
const char* const maps_without_table[] = {
    "real/01_x86-i386-kernel-tiny.map",
    "real/03_x86-64-host-marble-sim.map",
    "real/21_xtensa-esp32-idf-msys-windows.map",
};

bool ascending(const TreeModel& nodes) {
  return std::adjacent_find(nodes.begin(), nodes.end(), [](const TreeNode& a, const TreeNode& b) {
           return !(a.label < b.label);
         }) == nodes.end();
}

void check_invariants(const CrossRefAnalysis& analysis, const std::string& func_file_text) {
  const CrossRefDataSet& data = *analysis.data_set;

  // Defining files of each symbol as the definitions give them: each once, in file order.
  std::map<std::string, std::string> defining;
  for (const SymbolDefinition& d : data.symbol_definitions) {
    std::string& files = defining[d.func];
    const std::string listed = ", " + files + ", ";
    if (files.empty())
      files = d.file;
    else if (listed.find(", " + d.file + ", ") == std::string::npos)
      files += ", " + d.file;
  }
  EXPECT_EQ(data.symbol_definitions.size(),
            static_cast<std::size_t>(std::count(func_file_text.begin(), func_file_text.end(), '\n')));

  // Tree 1: each symbol stands once, under its own defining file; levels ascending.
  std::map<std::string, std::set<std::string>> members_of;  // symbol -> members in tree 1
  std::map<std::string, std::string> defined_in;            // symbol -> its first-level label
  EXPECT_TRUE(ascending(data.rootlist1));
  for (const TreeNode& file : data.rootlist1) {
    EXPECT_TRUE(ascending(file.children)) << file.label;
    for (const TreeNode& symbol : file.children) {
      EXPECT_TRUE(defined_in.emplace(symbol.label, file.label).second) << symbol.label;
      EXPECT_EQ(defining[std::string(symbol.label)], file.label) << symbol.label;
      EXPECT_TRUE(ascending(symbol.children)) << symbol.label;
      for (const TreeNode& member : symbol.children) {
        EXPECT_TRUE(member.children.empty());
        members_of[std::string(symbol.label)].emplace(member.label);
      }
    }
  }

  // Tree 2: first-level labels are base names of dict_file paths; a symbol stands under its
  // defining file; the level-4 members of a symbol, over all files, are its members in tree 1.
  std::map<std::string, std::set<std::string>> members_in_tree2;
  std::size_t symbol_nodes = 0;
  for (const TreeNode& file : data.rootlist2) {
    ASSERT_TRUE(data.dict_file.count(std::string(file.label))) << file.label;
    EXPECT_EQ(base_name(data.dict_file.at(std::string(file.label)), map_path_style), file.label);
    EXPECT_TRUE(ascending(file.children)) << file.label;
    for (const TreeNode& func_file : file.children) {
      EXPECT_TRUE(ascending(func_file.children)) << func_file.label;
      for (const TreeNode& symbol : func_file.children) {
        ++symbol_nodes;
        EXPECT_EQ(defined_in[std::string(symbol.label)], func_file.label) << symbol.label;
        EXPECT_TRUE(ascending(symbol.children)) << symbol.label;
        for (const TreeNode& member : symbol.children)
          members_in_tree2[std::string(symbol.label)].emplace(member.label);
      }
    }
  }
  EXPECT_EQ(members_in_tree2, members_of);

  // The count table has one row per symbol node of tree 2, and every row counts at least one line.
  EXPECT_EQ(analysis.count_rows.size(), symbol_nodes);
  for (const CountRow& row : analysis.count_rows) EXPECT_GE(row.count, 1);
}

TEST(CrossRefFixtures, InvariantsHoldForEveryMapWithATable) {
  for (const char* name : maps_with_table) {
    SCOPED_TRACE(name);
    TempDir dir;
    auto result = ReadMapFile(nullptr, fixture(""), name, IntermediateFiles::in(dir.path()))
                      .keep_count_rows()
                      .run();
    ASSERT_TRUE(result.ok()) << result.reason();
    EXPECT_FALSE(result->data_set->rootlist1.empty());
    EXPECT_FALSE(result->data_set->text_symbol_sizes.empty() &&
                 result->data_set->first_symbol_sizes.empty());
    check_invariants(*result, read_file(dir / "map_file_func.txt"));
  }
}

TEST(CrossRefFixtures, MapsWithoutTableEndAfterTheSplittingPass) {
  for (const char* name : maps_without_table) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.write("map_file_parse.txt", "earlier");
    auto result = ReadMapFile(nullptr, fixture(""), name, IntermediateFiles::in(dir.path())).run();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.reason().find("no cross-reference table"), std::string::npos);
    EXPECT_EQ(read_file(dir / "map_file_tmp.txt"), "");
    EXPECT_EQ(read_file(dir / "map_file_parse.txt"), "earlier");
  }
}

TEST(CrossRefFixtures, EnglishChineseAndCrLfFormsGiveOneAnalysis) {
  TempDir dirs[3];
  const char* names[3] = {"arm_en.map", "arm_zh.map", "arm_crlf.map"};
  std::shared_ptr<const CrossRefDataSet> data[3];
  for (int i = 0; i < 3; ++i) {
    auto result =
        ReadMapFile(nullptr, fixture(""), names[i], IntermediateFiles::in(dirs[i].path())).run();
    ASSERT_TRUE(result.ok()) << names[i] << ": " << result.reason();
    data[i] = result->data_set;
  }
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(data[i]->rootlist1 == data[0]->rootlist1);
    EXPECT_TRUE(data[i]->rootlist2 == data[0]->rootlist2);
    EXPECT_EQ(data[i]->dict_file, data[0]->dict_file);
    EXPECT_EQ(data[i]->symbol_definitions, data[0]->symbol_definitions);
    EXPECT_EQ(data[i]->text_symbol_sizes, data[0]->text_symbol_sizes);
    for (auto file : {"map_file_tmp.txt", "map_file_func.txt", "map_file_parse.txt"})
      EXPECT_EQ(read_file(dirs[i] / file), read_file(dirs[0] / file)) << file;
  }
}

TEST(CrossRefFixtures, TwoArchivesWithOneBaseName) {
  TempDir dir;
  auto result = ReadMapFile(nullptr, fixture(""), "twolibs_same_name.map",
                            IntermediateFiles::in(dir.path()))
                    .run();
  ASSERT_TRUE(result.ok()) << result.reason();
  const CrossRefDataSet& data = *result->data_set;
  std::vector<const TreeNode*> libx;
  for (const TreeNode& node : data.rootlist2)
    if (node.label == "libx.a") libx.push_back(&node);
  ASSERT_EQ(libx.size(), 2u);
  EXPECT_EQ(data.dict_file.at("libx.a"), "y/libx.a");
  // x_shared is defined in x/libx.a(common.o) and named by y/libx.a(beta.o) and x/libx.a(alpha.o):
  // under either libx.a node its members are those of both archives.
  for (const TreeNode* node : libx) {
    const TreeNode* symbol = nullptr;
    for (const TreeNode& func_file : node->children)
      for (const TreeNode& s : func_file.children)
        if (s.label == "x_shared") symbol = &s;
    ASSERT_TRUE(symbol);
    EXPECT_EQ(show(symbol->children), "alpha.o beta.o common.o");
  }
}

}  // namespace
}  // namespace mapfile
