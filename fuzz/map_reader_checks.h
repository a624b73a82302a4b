/*
 * Holds what the map reader returns for one input against rules that must stand for any text, and
 * gives back an empty string when none was broken. Invalid UTF-8 ends the run after one search
 * that must refuse it. Otherwise the bytes are copied, their line ends normalised and the sections
 * cut first, because the symbol, entry and region searches each work on one of those cuts. The
 * table and the line fields are taken from the whole text instead. Function-section results of
 * small sections are also compared with a second, slower search written here.
 */
#pragma once
// The map reader on any bytes: the checks that reading a file makes (UTF-8, line ends), then every
// section cut, the cross-reference table, every line pattern and the path rules on what they find.

#include <string>
#include <string_view>

#include "fuzz/checks.h"
#include "mapfile/reader/hex.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/reader/path_rules.h"
#include "mapfile/reader/pattern.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/reader/module_text.h"
#include "mapfile/reader/whitespace.h"

namespace fuzzing {

namespace map_reader_detail {

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

inline bool one_word(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (blank(c)) return false;
  return true;
}

// A module text: one word, or a path that holds blanks as the reader takes it whole.
inline bool module_text(std::string_view text) {
  // The second test needs the reader to take the text whole: a path followed by anything it leaves
  // off does not pass.
  return one_word(text) || mapfile::spaced_module_text(text) == text;
}

// The function-section expression in its plain greedy form, which the reader's own form must
// agree with. It is quadratic on long blank runs, so it is only asked about short inputs.
inline bool agrees_with_greedy_form(std::string_view text,
                                    const std::vector<mapfile::SymbolSize>& found) {
  // Static, so the expression is built once for the whole run. For ".text.main", a line feed and "
  // 0x100 0x1c a.o", the groups are main, 0x100, 0x1c and a.o: \s+ lets the address stand on the
  // next line.
  static const mapfile::Pattern greedy(R"(\.text\.(.*)\s+(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n)");
  // Module texts that hold blanks are joined first; every group is read from the text as written.
  auto joined = mapfile::join_spaced_module_texts(text);
  if (!joined) return false;
  std::string_view scanned_text = *joined ? std::string_view(**joined) : text;
  // Reads a group at the same offset in the original: one that starts at byte 40 of the scanned
  // text is taken from byte 40 of `text`. This holds only while joining keeps every byte's
  // position.
  auto as_written = [&](std::string_view group) {
    return text.substr(group.data() - scanned_text.data(), group.size());
  };
  std::vector<mapfile::SymbolSize> expected;
  // One size that cannot be read leaves this false to the end and fails the comparison, whatever
  // was stored for that line.
  bool sizes_read = true;
  auto scanned = greedy.for_each_match(scanned_text, [&](const mapfile::Match& m) {
    auto size = mapfile::parse_hex_u64(m.group(3));
    sizes_read = sizes_read && size.ok();
    // The greedy name group leaves \s+ a single blank: with three blanks before the address, the
    // group ends in two of them, hence the trim.
    expected.push_back({std::string(mapfile::trim_space(as_written(m.group(1)))),
                        std::string(as_written(m.group(2))), size.ok() ? *size : 0,
                        std::string(mapfile::trim_space(as_written(m.group(4))))});
  });
  return scanned.ok() && sizes_read && expected == found;
}

}  // namespace map_reader_detail

inline std::string check_map_reader(std::string_view bytes) {
  using namespace mapfile;
  using namespace map_reader_detail;
  Broken broken;

  // Bytes that are not UTF-8 never reach a pattern through the reader; the patterns refuse them
  // by themselves as well.
  if (find_invalid_utf8(bytes) != std::string_view::npos) {
    broken.check(!find_section_entries(bytes).ok(), "a pattern accepted text that is not UTF-8");
    return broken.what();
  }
  // The views below point into this copy, so nothing may change it once its line ends are
  // normalised.
  std::string text(bytes);
  normalize_line_ends(text);
  broken.check(text.find('\r') == std::string::npos, "a CR survived the line-end normalisation");
  broken.check(find_invalid_utf8(text) == std::string::npos, "normalised text is not UTF-8");
  std::string again = text;
  normalize_line_ends(again);
  broken.check(again == text, "normalising line ends twice changed the text");

  std::optional<std::string_view> sections[3];
  // The order fixes the slots read further down: 0 for the symbol searches, 1 for the entry
  // searches, 2 for the regions.
  const MarkerSection kinds[] = {MarkerSection::archive_members, MarkerSection::memory_map,
                                 MarkerSection::memory_configuration};
  for (int k = 0; k < 3; ++k) {
    auto cut = cut_section(text, kinds[k]);
    if (!broken.check(cut.ok(), "a section cut failed")) return broken.what();
    sections[k] = *cut;
    // A section the map lacks is no failure; its slot stays empty.
    if (!sections[k]) continue;
    broken.check(inside(*sections[k], text), "a cut section lies outside the map text");
    broken.check(!sections[k]->empty(), "a cut section is empty");
    // The pointer difference is the offset just past the cut: a section of 50 bytes at offset 100
    // leaves `after` starting at 150.
    const std::string_view after =
        std::string_view(text).substr(sections[k]->data() + sections[k]->size() - text.data());
    // The line feed before the heading belongs to what follows, not to this section, and the
    // heading may be English or Chinese.
    if (kinds[k] == MarkerSection::memory_configuration)
      broken.check(after.starts_with("\nLinker script and memory map") ||
                       after.starts_with("\n链结器命令稿和内存映射"),
                   "the memory configuration does not end before the memory map heading");
    else
      broken.check(after.starts_with("OUTPUT("), "a section does not end before OUTPUT(");
  }

  auto table = cross_ref_table_lines(text);
  if (broken.check(table.ok(), "the cross-reference table could not be read")) {
    std::string joined;
    for (std::size_t i = 0; i < table->size(); ++i) {
      std::string_view line = (*table)[i];
      broken.check(i + 1 == table->size() || line.ends_with('\n'),
                   "a table line other than the last lacks its LF");
      broken.check(line.find('\n') == std::string_view::npos || line.find('\n') + 1 == line.size(),
                   "a table line holds two lines");
      joined += line;
    }
    // An empty table passes, since every text ends with the empty string.
    broken.check(std::string_view(text).ends_with(joined),
                 "the table lines are not the end of the map text");
  }

  if (const auto& part = sections[0]) {
    auto text_symbols = find_text_symbol_sizes(*part);
    if (text_symbols) {
      for (const SymbolSize& s : *text_symbols) {
        broken.check(trim_space(s.func) == s.func, "a symbol keeps white space at an end");
        broken.check(s.address.starts_with("0x"), "a symbol address does not start with 0x");
        broken.check(module_text(s.module), "a symbol's module is neither one word nor a path");
      }
      if (part->size() <= 4096)
        broken.check(agrees_with_greedy_form(*part, *text_symbols),
                     "function-section lines differ from the greedy expression's");
    }
    auto first_symbols = find_first_symbol_sizes(*part);
    if (first_symbols)
      for (const SymbolSize& s : *first_symbols) {
        // Stricter than for the symbols above, whose names may hold blanks inside as long as none
        // is left at an end.
        broken.check(one_word(s.func) && module_text(s.module),
                     "a first symbol is not one word, or its module neither one word nor a path");
        broken.check(s.address.starts_with("0x"), "a first symbol's address lacks 0x");
      }
  }

  if (const auto& memory_map = sections[1]) {
    for (auto found : {find_section_entries(*memory_map), find_fill_entries(*memory_map)}) {
      if (!found) {
        broken.check(!found.reason().empty(), "a failure without a reason");
        continue;
      }
      for (const SectionEntry& e : *found) {
        broken.check(module_text(e.module), "an entry's module is neither one word nor a path");
        // Both searches must leave the name unset, so at this stage it does not tell a fill entry
        // from a section entry.
        broken.check(!e.name, "the reader set an entry's name");
        // The path rules on every module text: names are parts of the text.
        const std::string module = module_name(e.module);
        const std::string member = member_name(e.module);
        broken.check(module.size() <= e.module.size() && member.size() <= e.module.size(),
                     "a name is longer than its module text");
        broken.check(std::string_view(e.module).ends_with(base_name(e.module)),
                     "a base name is not the end of its path");
        broken.check(std::string_view(e.module).ends_with(
                         base_name(e.module, PathStyle::windows)),
                     "a Windows base name is not the end of its path");
      }
    }
  }

  // Called even when the map has no memory configuration, as the search takes the empty slot
  // itself.
  auto regions = find_regions(sections[2]);
  if (regions)
    for (const MemoryRegion& r : *regions) {
      broken.check(one_word(r.name), "a region name is not one word");
      // Widened before adding, so that a start of 0xFFFFFFFFFFFFFFFF and a limit of 1 give 2^64
      // instead of wrapping to 0.
      broken.check(r.end == uint128(r.start) + r.limit, "a region's end is not start + limit");
    }

  for (std::string_view line : split_lines(text)) {
    for (std::string_view field : split_space(line))
      broken.check(!field.empty() && trim_space(field) == field && inside(field, line),
                   "a field of a line is empty, holds white space or lies outside its line");
  }
  return broken.what();
}

}  // namespace fuzzing
