#include "mapfile/compare/why_linked.h"

#include <map>
#include <set>

#include "mapfile/compare/archive_inclusions.h"
#include "mapfile/reader/path_rules.h"
#include "mapfile/reader/sections.h"
#include "mapfile/reader/whitespace.h"
#include "mapfile/xref/cross_ref_rows.h"
#include "mapfile/xref/cross_ref_split.h"

namespace mapfile {
namespace {

// "dir/libx.a(m.o)" splits into "dir/libx.a" and "m.o"; a text without a member gives nothing.
bool split_member(std::string_view text, std::string_view& archive, std::string_view& member) {
  ArchiveMember split = split_archive_member(text);
  if (!split.member) return false;
  archive = split.archive;
  member = *split.member;
  return true;
}

// Does the member `written` (as the map writes it) answer to the name the user gave?
bool member_matches(std::string_view written, std::string_view name) {
  if (written == name) return true;
  std::string_view archive, member;
  if (!split_member(written, archive, member)) return false;
  std::string_view want_archive, want_member;
  if (split_member(name, want_archive, want_member)) {
    if (member != want_member) return false;
    // "libc.a(printf.o)" matches any folder; "lib/libc.a(printf.o)" must match the path's end.
    return want_archive.find_first_of("/\\") == std::string_view::npos
               ? base_name(archive, PathStyle::windows) == want_archive
               : archive.size() >= want_archive.size() &&
                     archive.substr(archive.size() - want_archive.size()) == want_archive;
  }
  return member == name;
}

// The defining file of `symbol`: the file of its first line in the cross-reference table, read as
// the cross-reference analysis reads it (C++ names and paths may hold blanks).
std::string defining_file(std::string_view map_text, std::string_view symbol) {
  auto split = split_cross_ref_table(map_text);
  if (!split) return {};
  for (const SymbolDefinition& d : read_symbol_definitions(split->func))
    if (d.func == symbol) return d.file_full;
  return {};
}

}  // namespace

Result<WhyAnswer> why_linked(std::string_view map_text, std::string_view name) {
  auto inclusions = read_archive_inclusions(map_text);
  if (!inclusions) return inclusions.failure();
  std::map<std::string_view, const ArchiveInclusion*> by_member;
  for (const auto& inclusion : *inclusions) by_member.emplace(inclusion.member, &inclusion);

  std::vector<std::string> members;
  for (const auto& inclusion : *inclusions)
    if (member_matches(inclusion.member, name)) members.push_back(inclusion.member);
  WhyAnswer answer;
  if (members.empty()) {
    // A symbol: the member that was pulled in for it, else the file that defines it.
    for (const auto& inclusion : *inclusions)
      if (inclusion.symbol == name) members.push_back(inclusion.member);
    if (members.empty()) {
      std::string file = defining_file(map_text, name);
      if (file.empty())
        return Failure{"no archive member or symbol " + std::string(name) + " in this map"};
      if (by_member.count(file))
        members.push_back(file);
      else
        answer.defined_in = file;
    }
  }
  for (const auto& member : members) {
    WhyChain chain{member, {}};
    std::set<std::string_view> seen{member};
    for (auto it = by_member.find(member); it != by_member.end();) {
      const ArchiveInclusion& inclusion = *it->second;
      chain.steps.push_back({inclusion.referrer, inclusion.symbol});
      if (!seen.insert(inclusion.referrer).second) break;  // a loop: the map is damaged
      it = by_member.find(inclusion.referrer);
    }
    answer.chains.push_back(std::move(chain));
  }
  return answer;
}

std::string format_why_chain(const WhyChain& chain, bool full_paths) {
  auto shown = [&](std::string_view file) {
    std::string_view archive, member;
    if (full_paths || !split_member(file, archive, member)) return std::string(file);
    return std::string(base_name(archive, PathStyle::windows)) + "(" + std::string(member) + ")";
  };
  std::string text = shown(chain.member);
  for (const auto& step : chain.steps) {
    text += " <- ";
    text += step.file.empty() ? std::string("the link's command line") : shown(step.file);
    if (!step.symbol.empty()) text += " (" + step.symbol + ")";
  }
  return text;
}

std::string format_why_answer(std::string_view name, const WhyAnswer& answer, bool full_paths) {
  std::string out;
  for (const WhyChain& chain : answer.chains) out += format_why_chain(chain, full_paths) + "\n";
  if (answer.chains.empty())
    out = std::string(name) + " is defined in " + answer.defined_in +
          ", a file of the link's command line: no archive member was linked for it\n";
  return out;
}

}  // namespace mapfile
