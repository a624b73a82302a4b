// `parsetool-cli xref` end to end: the built program on real files, its exit status, its one-line
// reasons, and JSON that decodes to exactly the analysis the core produces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"
#include "mapfile/xref/xref_job.h"

namespace {

using cli_testing::CliRun;
using cli_testing::run_cli;
using mapfile::testing::fixture;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;

// A strict reader for the JSON the command writes: objects, arrays, strings and integers.
struct Json {
  // Says which field below the reader filled; the others keep their defaults, so a value of the
  // wrong kind reads as an empty text, 0 or no items.
  enum Kind { string, integer, array, object } kind = string;
  std::string text;
  long long number = 0;
  std::vector<Json> items;
  // A vector and not a map, so the order of the keys and any duplicates survive: the test compares
  // the key order of the root object.
  std::vector<std::pair<std::string, Json>> members;
};

// Recursive descent over a view of the text. `i_` is the next unread byte, shared by all methods,
// and a successful parse leaves it just after the value. After a false return both `i_` and the
// output may be half advanced, so neither is used again. Negative numbers, fractions, true, false
// and null are refused.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}
  // Only blanks may follow the value, so trailing garbage or a second document makes the text
  // invalid.
  bool read(Json& value) {
    if (!parse(value)) return false;
    skip();
    return i_ == s_.size();
  }

 private:
  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
      ++i_;
  }
  // On a mismatch only blanks are consumed, so the caller can still try another character at the
  // same place.
  bool eat(char c) {
    skip();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  bool parse_string(std::string& out) {
    if (!eat('"')) return false;
    while (i_ < s_.size() && s_[i_] != '"') {
      // Unsigned, because bytes from 0x80 up, as in UTF-8 names, would be negative in a signed
      // char and be refused as control characters.
      unsigned char c = s_[i_++];
      if (c < 0x20) return false;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) return false;
          unsigned code = std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16);
          i_ += 4;
          if (code >= 0x80) return false;  // the writer escapes control characters only
          out += static_cast<char>(code);
          break;
        }
        default: return false;
      }
    }
    // The loop stops at a closing quote or at the end of the text; in the second case this fails,
    // which catches an unterminated string.
    return eat('"');
  }
  // The first character that is not blank selects the kind. Nested values are parsed in place,
  // inside the element just appended to their parent.
  bool parse(Json& v) {
    skip();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '"') {
      v.kind = Json::string;
      return parse_string(v.text);
    }
    if (c == '[') {
      v.kind = Json::array;
      ++i_;
      // The empty array is taken here because the loop below demands a value each time round. For
      // the same reason "[1,]" fails: after the comma, "]" starts no value.
      if (eat(']')) return true;
      do {
        v.items.emplace_back();
        if (!parse(v.items.back())) return false;
      } while (eat(','));
      return eat(']');
    }
    if (c == '{') {
      v.kind = Json::object;
      ++i_;
      if (eat('}')) return true;
      do {
        std::string key;
        // A key must follow every comma, so "{"a":1,}" is refused as well.
        if (!parse_string(key) || !eat(':')) return false;
        v.members.emplace_back(key, Json());
        if (!parse(v.members.back().second)) return false;
      } while (eat(','));
      return eat('}');
    }
    std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    // No digit at all: a minus sign, a bare word or a stray bracket ends up here.
    if (i_ == start) return false;
    v.kind = Json::integer;
    v.number = std::stoll(std::string(s_.substr(start, i_ - start)));
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Returns a reference into `object`, which must outlive it. A missing key is recorded as a test
// failure, and the caller goes on with an empty value instead of crashing.
const Json& member(const Json& object, const std::string& key) {
  for (const auto& [k, v] : object.members)
    if (k == key) return v;
  // Static, since the reference returned must stay valid after the call.
  static const Json none;
  ADD_FAILURE() << "no key " << key;
  return none;
}

// Each node is written as a pair, [text, [children]], so a leaf is ["main", []] and ends the
// recursion with an empty model. A node of another length is reported and left out, because
// indexing it could read past its end.
mapfile::TreeModel tree_of(const Json& nodes) {
  mapfile::TreeModel model;
  for (const Json& node : nodes.items) {
    EXPECT_EQ(node.items.size(), 2u);
    if (node.items.size() == 2) model.push_back({node.items[0].text, tree_of(node.items[1])});
  }
  return model;
}

// The JSON of `json_text` holds exactly the analysis `expected`, under exactly the documented keys.
void expect_json_matches(const std::string& json_text, const mapfile::CrossRefAnalysis& expected) {
  Json root;
  // An ASSERT here leaves only this helper; the calling test runs on with the failure recorded.
  ASSERT_TRUE(JsonReader(json_text).read(root)) << "not valid JSON";
  ASSERT_EQ(root.kind, Json::object);
  std::vector<std::string> keys;
  for (const auto& m : root.members) keys.push_back(m.first);
  // Compared as a list, so an extra, missing or reordered key fails.
  EXPECT_EQ(keys, (std::vector<std::string>{"filename", "symbol_definitions", "text_symbol_sizes",
                                            "first_symbol_sizes", "dict_file", "rootlist1",
                                            "rootlist2", "count_rows"}));
  const mapfile::CrossRefDataSet& data = *expected.data_set;
  EXPECT_EQ(member(root, "filename").text, data.filename);

  std::vector<mapfile::SymbolDefinition> definitions;
  // at() throws on an entry that is too short, which fails the test instead of reading out of
  // bounds. Extra elements go unnoticed.
  for (const Json& d : member(root, "symbol_definitions").items)
    definitions.push_back({d.items.at(0).text, d.items.at(1).text, d.items.at(2).text});
  EXPECT_EQ(definitions, data.symbol_definitions);

  // `list` must stay a reference: a copy would die on return and leave the views in the result
  // dangling.
  auto sizes = [](const Json& list) {
    std::vector<mapfile::SymbolSizeView> out;  // views of the texts in `root`
    for (const Json& s : list.items) {
      // Without this check a size written as a string would pass as 0, the default of `number`.
      EXPECT_EQ(s.items.at(2).kind, Json::integer);
      out.push_back({s.items.at(0).text, s.items.at(1).text,
                     static_cast<std::uint64_t>(s.items.at(2).number), s.items.at(3).text});
    }
    return out;
  };
  EXPECT_EQ(sizes(member(root, "text_symbol_sizes")), data.text_symbol_sizes);
  EXPECT_EQ(sizes(member(root, "first_symbol_sizes")), data.first_symbol_sizes);

  std::map<std::string, std::string> dict;
  for (const auto& [name, path] : member(root, "dict_file").members) dict[name] = path.text;
  EXPECT_EQ(dict, data.dict_file);
  EXPECT_TRUE(tree_of(member(root, "rootlist1")) == data.rootlist1);
  EXPECT_TRUE(tree_of(member(root, "rootlist2")) == data.rootlist2);

  std::vector<mapfile::CountRow> rows;
  for (const Json& r : member(root, "count_rows").items)
    rows.push_back({r.items.at(0).text, r.items.at(1).text, r.items.at(2).text, r.items.at(3).number});
  EXPECT_EQ(rows, expected.count_rows);
}

// The expected side of the comparison: the same analysis run through the library, with its
// intermediate files in a folder of its own. Count rows are kept because expect_json_matches
// compares them. On failure the reason is recorded and an empty analysis returned.
mapfile::CrossRefAnalysis analyse_in_process(const std::filesystem::path& map) {
  TempDir scratch;
  auto result = mapfile::ReadMapFile(nullptr, map.parent_path(), mapfile::path_text(map.filename()),
                                     mapfile::IntermediateFiles::in(scratch.path()))
                    .keep_count_rows()
                    .run();
  EXPECT_TRUE(result.ok()) << result.reason();
  return result.ok() ? *result : mapfile::CrossRefAnalysis{};
}

TEST(XrefCommand, WritesTheFilesAndTheJsonForEveryMapWithATable) {
  for (const char* name : {"xref_example.map", "arm_en.map", "arm_zh.map", "arm_crlf.map",
                           "host_en.map", "twolibs_same_name.map",
                           "real/15_xtensa-esp32-idf-cmake-cref.map",
                           "real/19_arm-stm32h7-touchgfx-cpp-cref.map"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    CliRun run = run_cli({"xref", fixture(name).string(), "--out", "out", "--json", "x.json"},
                      dir.path());
    // Ends the whole test, so the maps after a failing one are not tried.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // A second folder keeps the library's files apart from the command's, so the two sets can be
    // compared with each other below.
    TempDir in_process;
    auto expected = mapfile::ReadMapFile(nullptr, fixture(name).parent_path(),
                                         fixture(name).filename().string(),
                                         mapfile::IntermediateFiles::in(in_process.path()))
                        .keep_count_rows()
                        .run();
    ASSERT_TRUE(expected.ok());
    for (auto file : {"map_file_tmp.txt", "map_file_func.txt", "map_file_parse.txt"})
      EXPECT_EQ(read_file(dir / "out" / file), read_file(in_process / file)) << file;
    expect_json_matches(read_file(dir / "x.json"), *expected);
  }
}

TEST(XrefCommand, NonAsciiFoldersAndThePlatformsLineEnds) {
  // A Chinese folder with blanks for the map and for the files; the three intermediate files are
  // text files of the platform: CR LF on Windows.
  TempDir dir;
  const std::filesystem::path maps = dir / "固件 映射";
  std::filesystem::create_directories(maps);
  std::filesystem::copy_file(fixture("xref_example.map"), maps / mapfile::testing::utf8_name("链接.map"));
  CliRun run = run_cli({"xref", mapfile::path_text(maps / mapfile::testing::utf8_name("链接.map")),
                        "--out", "中间 文件", "--json", "交叉.json"},
                       dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The summary on standard output must name the map in UTF-8, the encoding of this literal.
  EXPECT_NE(run.out.find("链接.map: "), std::string::npos) << run.out;
  for (auto file : {"map_file_tmp.txt", "map_file_func.txt", "map_file_parse.txt"}) {
    const std::string text = read_file(dir / "中间 文件" / file);
    EXPECT_TRUE(cli_testing::has_platform_line_ends(text)) << file;
  }
  // Analyses the renamed copy, not the fixture, because the file name is part of the JSON.
  expect_json_matches(read_file(dir / "交叉.json"),
                      analyse_in_process(maps / mapfile::testing::utf8_name("链接.map")));
}

TEST(XrefCommand, EscapesTextsInTheJson) {
  TempDir dir;
  // One map with a quote, a backslash, two control characters and non-ASCII letters. The blank
  // after \x1f also ends that escape, which would otherwise take in any hex digit that followed.
  std::string map =
      "Archive member included\n .text.q\"uote 0x0 0x2 lib/a\\b.a(m.o)\nOUTPUT(x)\n"
      "Symbol  File\n"
      "q\"uote   lib/a\\b.a(m.o)\n"
      "ctl\x01\x1f   lib/ü.a(é.o)\n";
  auto path = dir.write("odd name.map", map);
  CliRun run = run_cli({"xref", path.string(), "--json", "odd.json"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string json = read_file(dir / "odd.json");
  EXPECT_NE(json.find(R"x("q\"uote")x"), std::string::npos);
  // The delimiter x is needed here: the text itself contains )" and would end a plain raw string
  // early.
  EXPECT_NE(json.find(R"x("lib/a\\b.a(m.o)")x"), std::string::npos);
  EXPECT_NE(json.find(R"x("ctl\u0001\u001f")x"), std::string::npos);
  EXPECT_NE(json.find("\"ü.a\""), std::string::npos);
  // The searches above pin the spelling of the escapes; this checks that they decode to the
  // original texts.
  expect_json_matches(json, analyse_in_process(path));
  // The files went to the current folder.
  EXPECT_TRUE(std::filesystem::exists(dir / "map_file_parse.txt"));
}

TEST(XrefCommand, AnAnalysisThatEndsEarlyExitsWithOneLine) {
  TempDir dir;
  dir.write("blank.map", read_file(fixture("xref_example.map")) + "\n");
  struct Case {
    std::string map;
    const char* reason;
  } cases[] = {
      {fixture("real/01_x86-i386-kernel-tiny.map").string(), "no cross-reference table"},
      {(dir / "blank.map").string(), "a blank line inside the cross-reference table at line 29"},
      {(dir / "missing.map").string(), "cannot read"},
  };
  // The cases share one folder, so a JSON file left behind by one would also be seen by those
  // after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    CliRun run = run_cli({"xref", c.map, "--json", "x.json"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // Exactly one newline: the reason is a single, finished line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.json"));
  }
}

TEST(XrefCommand, UsageErrorsExitWithTwo) {
  TempDir dir;
  std::string map = fixture("xref_example.map").string();
  // In order: no map, an option without its value (twice), an unknown option, a second map, and an
  // option given twice.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"xref"},
           {"xref", map, "--out"},
           {"xref", map, "--json"},
           {"xref", map, "--bogus"},
           {"xref", map, map},
           {"xref", map, "--out", "a", "--out", "b"},
       }) {
    CliRun run = run_cli(args, dir.path());
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_NE(run.err.find("Usage: parsetool-cli xref"), std::string::npos);
  }
  // Without --out the files go to the current folder, so their absence shows that the bad command
  // lines were refused before any analysis began.
  EXPECT_FALSE(std::filesystem::exists(dir / "map_file_tmp.txt"));
  // Help that was asked for is no error: status 0, and the text on standard output instead of
  // standard error.
  CliRun help = run_cli({"xref", "--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--json FILE"), std::string::npos);
}

}  // namespace
