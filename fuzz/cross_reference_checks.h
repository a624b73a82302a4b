#pragma once
// The cross-reference analysis on any bytes, as the job runs it: the bytes are the map file, the
// intermediate files go to a folder of their own. The job either ends with a reason in one line,
// or its trees, its count table and its definitions agree with one another.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/checks.h"
#include "mapfile/reader/path_rules.h"
#include "mapfile/reader/sections.h"
#include "mapfile/xref/xref_job.h"

namespace fuzzing {

namespace cross_reference_detail {

inline bool ascending(const mapfile::TreeModel& nodes) {
  return std::adjacent_find(nodes.begin(), nodes.end(),
                            [](const mapfile::TreeNode& a, const mapfile::TreeNode& b) {
                              return !(a.label < b.label);
                            }) == nodes.end();
}

}  // namespace cross_reference_detail

// `folder` holds the map file and the intermediate files; it must exist.
inline std::string check_cross_reference(std::string_view bytes,
                                         const std::filesystem::path& folder) {
  using namespace mapfile;
  using cross_reference_detail::ascending;
  Broken broken;

  std::ofstream(folder / "fuzz.map", std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const IntermediateFiles files = IntermediateFiles::in(folder);
  // Inputs that are GB18030 are read as such; the line that says so would only fill the output.
  auto analysis =
      ReadMapFile(nullptr, folder, "fuzz.map", files).keep_count_rows().notes_to(nullptr).run();
  if (!analysis) {
    broken.check(!analysis.reason().empty() && analysis.reason().find('\n') == std::string::npos,
                 "a failed analysis gives no reason in one line: " + analysis.reason());
    return broken.what();
  }
  const CrossRefDataSet& data = *analysis->data_set;
  broken.check(data.filename == "fuzz.map", "the data set names another file");

  // One definition per line of map_file_func (whose last line lacks its LF when the map's does).
  std::ifstream func_file(files.func, std::ios::binary);
  const std::string func_text(std::istreambuf_iterator<char>(func_file), {});
  broken.check(data.symbol_definitions.size() == split_lines(func_text).size(),
               "the definitions are not the lines of map_file_func");
  // Each symbol's defining files, each once, in file order, joined by ", ".
  std::map<std::string, std::vector<std::string>> defining_files;
  for (const SymbolDefinition& d : data.symbol_definitions) {
    std::vector<std::string>& files_of = defining_files[d.func];
    if (std::find(files_of.begin(), files_of.end(), d.file) == files_of.end())
      files_of.push_back(d.file);
  }
  std::map<std::string, std::string> defining;
  for (const auto& [func, files_of] : defining_files)
    for (const std::string& f : files_of) defining[func] += (defining[func].empty() ? "" : ", ") + f;

  // Tree 1: defining file > symbol > member, every level ascending, each symbol once, under the
  // module names of its definitions.
  std::map<std::string, std::set<std::string>> members_of;
  std::map<std::string, std::string> defined_in;
  broken.check(ascending(data.rootlist1), "tree 1's first level is not ascending");
  for (const TreeNode& file : data.rootlist1) {
    broken.check(ascending(file.children), "tree 1's symbols are not ascending");
    for (const TreeNode& symbol : file.children) {
      broken.check(defined_in.emplace(symbol.label, file.label).second,
                   "a symbol stands twice in tree 1");
      broken.check(defining[std::string(symbol.label)] == file.label,
                   "a symbol stands under another file than its definitions'");
      broken.check(ascending(symbol.children), "tree 1's members are not ascending");
      for (const TreeNode& member : symbol.children) {
        broken.check(member.children.empty(), "a member in tree 1 has children");
        members_of[std::string(symbol.label)].emplace(member.label);
      }
    }
  }

  // Tree 2: named file > defining file > symbol > member; the members of a symbol over all files
  // are its members in tree 1.
  std::map<std::string, std::set<std::string>> members_in_tree2;
  std::size_t symbol_nodes = 0;
  for (const TreeNode& file : data.rootlist2) {
    auto path = data.dict_file.find(std::string(file.label));
    if (!broken.check(path != data.dict_file.end(), "a file of tree 2 is not in dict_file"))
      continue;
    broken.check(base_name(path->second, mapfile::map_path_style) == file.label,
                 "a file of tree 2 is not labelled with its base name");
    broken.check(ascending(file.children), "tree 2's defining files are not ascending");
    for (const TreeNode& func_file_node : file.children) {
      broken.check(ascending(func_file_node.children), "tree 2's symbols are not ascending");
      for (const TreeNode& symbol : func_file_node.children) {
        ++symbol_nodes;
        broken.check(defined_in[std::string(symbol.label)] == func_file_node.label,
                     "a symbol of tree 2 stands under another defining file than in tree 1");
        broken.check(ascending(symbol.children), "tree 2's members are not ascending");
        for (const TreeNode& member : symbol.children)
          members_in_tree2[std::string(symbol.label)].emplace(member.label);
      }
    }
  }
  broken.check(members_in_tree2 == members_of, "the two trees give a symbol different members");
  broken.check(analysis->count_rows.size() == symbol_nodes,
               "the count table has not one line per symbol of tree 2");
  for (const CountRow& row : analysis->count_rows)
    broken.check(row.count >= 1, "a count table line counts nothing");
  return broken.what();
}

}  // namespace fuzzing
