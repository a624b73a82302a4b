// The cross-reference analysis of maps with C++ names and paths that hold blanks. The fixture
// cpp/cpp_blanks.map was linked by arm-none-eabi-g++ (tests/fixtures/cpp/make-cpp-fixture); every
// expectation below is read off its cross-reference table by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mapfile/output/output_file.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/reader/whitespace.h"
#include "mapfile/test_files.h"
#include "mapfile/test_json.h"
#include "mapfile/xref/cross_ref_json.h"
#include "mapfile/xref/xref_job.h"

namespace mapfile {
namespace {

using namespace mapfile::testing;

CrossRefAnalysis analyse(const std::string& name, const TempDir& dir) {
  auto result = ReadMapFile(nullptr, fixture(""), name, IntermediateFiles::in(dir.path()))
                    .keep_count_rows()
                    .run();
  EXPECT_TRUE(result.ok()) << result.reason();
  return result.ok() ? std::move(result).value() : CrossRefAnalysis{};
}

const TreeNode* child(const TreeModel& model, std::string_view label) {
  auto found = std::find_if(model.begin(), model.end(),
                            [&](const TreeNode& n) { return n.label == label; });
  return found == model.end() ? nullptr : &*found;
}

std::vector<std::string> labels(const TreeModel& model) {
  std::vector<std::string> out;
  for (const TreeNode& n : model) out.emplace_back(n.label);
  return out;
}

using Strings = std::vector<std::string>;

TEST(CrossRefCpp, DemangledNamesAndPathsWithBlanksStayWhole) {
  TempDir dir;
  CrossRefAnalysis analysis = analyse("cpp/cpp_blanks.map", dir);
  ASSERT_TRUE(analysis.data_set);
  const CrossRefDataSet& data = *analysis.data_set;

  // Every symbol line of the table is one definition, in file order: constructors and destructors
  // once per variant, the 66-byte name that has a blank at column 49, and the 71-byte name.
  Strings funcs;
  for (const SymbolDefinition& d : data.symbol_definitions) funcs.push_back(d.func);
  EXPECT_EQ(funcs, (Strings{"Default_Handler",
                            "Reset_Handler",
                            "Ring<unsigned short, 8>::push(unsigned short)",
                            "Shape::Shape(int)",
                            "Shape::Shape(int)",
                            "Shape::area() const",
                            "Shape::operator+=(int)",
                            "Shape::operator==(Shape const&) const",
                            "Shape::scale(int) const",
                            "Shape::scale(long, int) const",
                            "Shape::~Shape()",
                            "Shape::~Shape()",
                            "Shape::~Shape()",
                            "Square::Square(int, int)",
                            "Square::Square(int, int)",
                            "Square::area() const",
                            "Square::~Square()",
                            "Square::~Square()",
                            "Square::~Square()",
                            "__aeabi_idiv",
                            "__aeabi_idiv0",
                            "__aeabi_idivmod",
                            "__aeabi_ldiv0",
                            "__cxa_pure_virtual",
                            "__divsi3",
                            "_ebss",
                            "_edata",
                            "_estack",
                            "_sbss",
                            "_sdata",
                            "_sidata",
                            "g_buffer",
                            "g_counter",
                            "g_ring",
                            "main",
                            "memcpy",
                            "memset",
                            "operator delete(void*, unsigned int)",
                            "sensors::Calib<bool, 1, 256>::set_at_idx(unsigned int, bool)",
                            "sensors::calibrate_accelerometer_with_temperature_compensation(int, int)",
                            "vtable for Shape",
                            "vtable for Square"}));
  auto definition = [&](std::string_view func) {
    return std::find_if(data.symbol_definitions.begin(), data.symbol_definitions.end(),
                        [&](const SymbolDefinition& d) { return d.func == func; });
  };
  EXPECT_EQ(definition("sensors::Calib<bool, 1, 256>::set_at_idx(unsigned int, bool)")->file_full,
            "lib dir/libmath.a(sensors.o)");
  EXPECT_EQ(definition("memset")->file_full,
            "Program Files (x86)/arm/lib/libc_nano.a(lib_a-memset.o)");
  EXPECT_EQ(definition("memset")->file, "libc_nano.a");
  EXPECT_EQ(definition("vtable for Shape")->file_full, "gui dir/shape.o");

  // Tree 1: each defining file once in a label, never "shape.oshape.o".
  EXPECT_EQ(labels(data.rootlist1),
            (Strings{"libc_nano.a", "libgcc.a", "libmath.a", "main.o", "shape.o", "startup.o"}));
  const TreeNode* libmath = child(data.rootlist1, "libmath.a");
  ASSERT_TRUE(libmath);
  EXPECT_EQ(labels(libmath->children),
            (Strings{"Ring<unsigned short, 8>::push(unsigned short)",
                     "sensors::Calib<bool, 1, 256>::set_at_idx(unsigned int, bool)",
                     "sensors::calibrate_accelerometer_with_temperature_compensation(int, int)"}));
  EXPECT_EQ(labels(libmath->children[1].children), (Strings{"sensors.o"}));
  const TreeNode* libgcc = child(data.rootlist1, "libgcc.a");
  ASSERT_TRUE(libgcc);
  const TreeNode* idiv = child(libgcc->children, "__aeabi_idiv");
  ASSERT_TRUE(idiv);
  EXPECT_EQ(labels(idiv->children), (Strings{"_divsi3.o", "sensors.o"}));
  const TreeNode* shape = child(data.rootlist1, "shape.o");
  ASSERT_TRUE(shape);
  EXPECT_TRUE(child(shape->children, "vtable for Shape"));
  EXPECT_TRUE(child(shape->children, "Shape::~Shape()"));

  // Tree 2 and dict_file: the paths with blanks, whole.
  EXPECT_EQ(data.dict_file.at("libgcc.a"), "Program Files (x86)/arm/lib/libgcc.a");
  EXPECT_EQ(data.dict_file.at("libmath.a"), "lib dir/libmath.a");
  EXPECT_EQ(data.dict_file.at("shape.o"), "gui dir/shape.o");
  const TreeNode* shape_file = child(data.rootlist2, "shape.o");
  ASSERT_TRUE(shape_file);
  EXPECT_EQ(labels(shape_file->children), (Strings{"libgcc.a", "main.o", "shape.o"}));

  // The count table counts the whole names: three defining lines of Shape::~Shape() in shape.o.
  auto row = std::find_if(analysis.count_rows.begin(), analysis.count_rows.end(),
                          [](const CountRow& r) {
                            return r.file == "gui dir/shape.o" && r.func == "Shape::~Shape()";
                          });
  ASSERT_NE(row, analysis.count_rows.end());
  EXPECT_EQ(row->func_file, "shape.o");
  EXPECT_EQ(row->count, 3);
}

// The intermediate files keep their format for every line whose values hold no blank and no
// parenthesis; the others are written field by field, in quotation marks where a value needs them.
TEST(CrossRefCpp, IntermediateFilesWriteValuesWithBlanksInQuotationMarks) {
  TempDir dir;
  CrossRefAnalysis analysis = analyse("cpp/cpp_blanks.map", dir);
  ASSERT_TRUE(analysis.data_set);
  std::string func = read_file(dir / "map_file_func.txt");
  std::string tmp = read_file(dir / "map_file_tmp.txt");
  normalize_line_ends(func);
  normalize_line_ends(tmp);
  EXPECT_NE(func.find("Default_Handler                                   build/startup.o\n"),
            std::string::npos);
  EXPECT_NE(func.find("\"vtable for Shape\" \"gui dir/shape.o\"\n"), std::string::npos);
  EXPECT_NE(func.find("__aeabi_idiv \"Program Files (x86)/arm/lib/libgcc.a(_divsi3.o)\"\n"),
            std::string::npos);
  EXPECT_NE(tmp.find("main                                              build/main.o\n"),
            std::string::npos);
  EXPECT_NE(tmp.find("__aeabi_idiv \"Program Files (x86)/arm/lib/libgcc.a\" _divsi3.o\n"),
            std::string::npos);
  // Parentheses need no quotation marks: only the old layout blanks them out.
  EXPECT_NE(tmp.find("\nShape::Shape(int) build/main.o\n"), std::string::npos);
  EXPECT_NE(tmp.find("\n\"Square::Square(int, int)\" build/main.o\n"), std::string::npos);
}

// The real C++ maps: every symbol line of the table comes back whole as a definition (the symbol,
// the blanks ld put after it, the file), and no label names a file twice.
TEST(CrossRefCpp, RealCppMapsGiveEverySymbolWhole) {
  for (const char* name : {"real/19_arm-stm32h7-touchgfx-cpp-cref.map", "cpp/cpp_blanks.map"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    CrossRefAnalysis analysis = analyse(name, dir);
    ASSERT_TRUE(analysis.data_set);
    const CrossRefDataSet& data = *analysis.data_set;

    auto text = read_map_text(fixture(name));
    ASSERT_TRUE(text.ok());
    auto table = cross_ref_table_lines(*text);
    ASSERT_TRUE(table.ok());
    // The files that the table's further lines, its padded symbol lines and the memory map name.
    std::set<std::string, std::less<>> files;
    for (std::string_view line : *table)
      if (line.starts_with(' '))
        files.emplace(trim_space(line));
      else if (line.size() > 50 && line.substr(48, 2) == "  ")
        files.emplace(trim_space(line.substr(50)));
    auto memory_map = cut_section(*text, MarkerSection::memory_map);
    ASSERT_TRUE(memory_map.ok() && *memory_map);
    auto entries = find_section_entries(**memory_map);
    ASSERT_TRUE(entries.ok());
    for (const SectionEntry& e : *entries) files.insert(e.module);

    std::size_t next = 0;
    for (std::string_view line : *table) {
      if (line.empty() || line[0] == ' ' || line[0] == '\n') continue;
      ASSERT_LT(next, data.symbol_definitions.size());
      const SymbolDefinition& d = data.symbol_definitions[next++];
      ASSERT_TRUE(line.starts_with(d.func + " ")) << line;
      std::string_view rest = line.substr(d.func.size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (rest.ends_with('\n')) rest.remove_suffix(1);
      EXPECT_EQ(rest, d.file_full) << line;
      EXPECT_TRUE(files.contains(d.file_full)) << line;  // no word of the symbol glued on
    }
    EXPECT_EQ(next, data.symbol_definitions.size());

    for (const TreeNode& file : data.rootlist1) {
      std::set<std::string> named;
      std::size_t from = 0;
      for (;;) {
        std::size_t comma = file.label.find(", ", from);
        EXPECT_TRUE(named.emplace(file.label.substr(from, comma - from)).second) << file.label;
        if (comma == std::string::npos) break;
        from = comma + 2;
      }
    }

    // The JSON of the data set holds the same whole names.
    std::ostringstream json;
    write_cross_ref_json(json, data, analysis.count_rows);
    auto parsed = testing::parse_json(json.str());
    ASSERT_TRUE(parsed) << "the JSON does not parse";
    const auto& definitions = (*parsed)["symbol_definitions"].array();
    ASSERT_EQ(definitions.size(), data.symbol_definitions.size());
    for (std::size_t i = 0; i < definitions.size(); ++i) {
      EXPECT_EQ(std::get<std::string>(definitions[i].array()[0].value), data.symbol_definitions[i].func);
      EXPECT_EQ(std::get<std::string>(definitions[i].array()[1].value),
                data.symbol_definitions[i].file_full);
    }
  }
}

}  // namespace
}  // namespace mapfile
