#include "mapfile/reader/records.h"

#include <future>
#include <iterator>
#include <string>
#include <system_error>

#include "mapfile/reader/hex.h"
#include "mapfile/reader/module_text.h"
#include "mapfile/reader/pattern.h"
#include "mapfile/reader/record_patterns.h"
#include "mapfile/reader/whitespace.h"

namespace mapfile {
namespace {

// Collects one record per match; the first failure of `make` ends the scan. `expected` is how
// many records the list is made for at first.
template <class Record, class Make>
Result<std::vector<Record>> collect(const Pattern& pattern, std::string_view text, Make make,
                                    std::size_t expected = 0) {
  std::vector<Record> records;
  records.reserve(expected);
  std::optional<Failure> failure;
  Status scanned = pattern.for_each_match(text, [&](const Match& m) {
    if (failure) return;
    Result<Record> record = make(m);
    if (record)
      records.push_back(std::move(record).value());
    else
      failure = record.failure();
  });
  if (!scanned) return scanned.failure();
  if (failure) return *failure;
  return records;
}

// The one-word form of section_line_pattern, for a line whose rest holds blanks.
const char* const plain_section_line_expression = R"((0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n)";

// One input-section line: its match (groups 1 and 2 the numbers) and its module text, which views
// the scanned text.
struct SectionLine {
  const Match& match;
  std::string_view module;
  bool spaced = false;  // the module is the rest of its line and holds blanks
};

// Calls `on_line` for each input-section line of `text`, in text order. A line whose module text
// is one word matches exactly as it always did: when the rest of a line holds blanks, the one-word
// form is still looked for further on in that line first, and wins.
template <class OnLine>
Status for_each_section_line(std::string_view text, OnLine on_line) {
  static const Pattern pattern(section_line_pattern.expression, section_line_pattern.quick);
  static const Pattern plain(plain_section_line_expression);
  std::optional<Failure> failure;
  Status scanned = pattern.for_each_match(text, [&](const Match& m) {
    if (failure) return;
    if (m.group(4).empty()) {
      on_line(SectionLine{m, m.group(3)});
      return;
    }
    const std::string_view rest(m.group(3).data(),
                                m.group(4).data() + m.group(4).size() - m.group(3).data());
    // The one-word form later in the same line (the line is all that is left of this match).
    std::string_view line_rest = text.substr(m.start() + 1, m.end() - m.start() - 1);
    auto later = plain.first_match(line_rest);
    if (!later) {
      failure = later.failure();
      return;
    }
    if (*later) {
      Match shifted = **later;
      // Views stay valid: they point into `text` already.
      on_line(SectionLine{shifted, shifted.group(3)});
      return;
    }
    bool ends_line = m.end() > m.start() && text[m.end() - 1] == '\n';
    if (!ends_line) return;
    if (auto module = spaced_module_text(rest)) on_line(SectionLine{m, *module, true});
  });
  if (!scanned) return scanned;
  if (failure) return *failure;
  return ok_status();
}

// The same part of `original` that `view` is of `scanned` (both have the same length).
std::string_view same_place(std::string_view view, std::string_view scanned,
                            std::string_view original) {
  if (view.data() == nullptr) return view;
  return original.substr(view.data() - scanned.data(), view.size());
}

// A symbol-size search over the archive-member part, `joined` being its form with the module texts
// that hold blanks joined (or nothing when it has none); every group is read from the text as
// written, so the records view `archive_members`.
//
// A match takes `lines_per_match` line ends at least: the list is made for as many matches as the
// text can hold, so that it never grows (capacity that stays unused is never touched).
template <class Make>
Result<std::vector<SymbolSizeView>> collect_symbol_sizes(const Pattern& pattern,
                                                         std::string_view archive_members,
                                                         const std::optional<std::string>& joined,
                                                         std::size_t lines_per_match, Make make) {
  std::size_t line_ends = 0;
  for (std::size_t at = archive_members.find('\n'); at != std::string_view::npos;
       at = archive_members.find('\n', at + 1))
    ++line_ends;
  const std::size_t most = line_ends / lines_per_match;
  if (!joined)
    return collect<SymbolSizeView>(
        pattern, archive_members,
        [&](const Match& m) { return make([&](std::size_t i) { return m.group(i); }); }, most);
  std::string_view scanned = *joined;
  return collect<SymbolSizeView>(
      pattern, scanned,
      [&](const Match& m) {
        return make(
            [&](std::size_t i) { return same_place(m.group(i), scanned, archive_members); });
      },
      most);
}

Result<std::vector<SymbolSizeView>> text_symbol_sizes(std::string_view archive_members,
                                                      const std::optional<std::string>& joined) {
  static const Pattern pattern(text_symbol_pattern.expression, text_symbol_pattern.quick);
  return collect_symbol_sizes(
      pattern, archive_members, joined, 1, [](auto group) -> Result<SymbolSizeView> {
        auto size = parse_hex_u64(group(3));
        if (!size) return size.failure();
        return SymbolSizeView{trim_space(group(1)), group(2), *size, trim_space(group(4))};
      });
}

Result<std::vector<SymbolSizeView>> first_symbol_sizes(std::string_view archive_members,
                                                       const std::optional<std::string>& joined) {
  static const Pattern pattern(first_symbol_pattern.expression, first_symbol_pattern.quick);
  return collect_symbol_sizes(
      pattern, archive_members, joined, 2, [](auto group) -> Result<SymbolSizeView> {
        auto size = parse_hex_u64(group(2));
        if (!size) return size.failure();
        return SymbolSizeView{trim_space(group(5)), group(1), *size, trim_space(group(3))};
      });
}

std::vector<SymbolSize> copies(const std::vector<SymbolSizeView>& views) {
  std::vector<SymbolSize> sizes;
  sizes.reserve(views.size());
  for (const SymbolSizeView& v : views)
    sizes.push_back(
        SymbolSize{std::string(v.func), std::string(v.address), v.size, std::string(v.module)});
  return sizes;
}

}  // namespace

Result<std::optional<std::string>> join_spaced_module_texts(std::string_view text) {
  std::optional<std::string> joined;
  Status scanned = for_each_section_line(text, [&](const SectionLine& line) {
    if (!line.spaced) return;
    if (!joined) joined.emplace(text);
    std::size_t from = line.module.data() - text.data();
    std::size_t to = text.find('\n', from);
    for (std::size_t i = from; i < to; ++i)
      if ((*joined)[i] == ' ' || (*joined)[i] == '\t') (*joined)[i] = '\x01';
  });
  if (!scanned) return scanned.failure();
  return joined;
}

Result<std::vector<SymbolSize>> find_text_symbol_sizes(std::string_view archive_members) {
  auto joined = join_spaced_module_texts(archive_members);
  if (!joined) return joined.failure();
  auto found = text_symbol_sizes(archive_members, *joined);
  if (!found) return found.failure();
  return copies(*found);
}

Result<std::vector<SymbolSize>> find_first_symbol_sizes(std::string_view archive_members) {
  auto joined = join_spaced_module_texts(archive_members);
  if (!joined) return joined.failure();
  auto found = first_symbol_sizes(archive_members, *joined);
  if (!found) return found.failure();
  return copies(*found);
}

Result<SymbolSizeViews> find_symbol_size_views(std::string_view archive_members) {
  auto joined = join_spaced_module_texts(archive_members);
  if (!joined) return joined.failure();
  auto text = text_symbol_sizes(archive_members, *joined);
  if (!text) return text.failure();
  auto first = first_symbol_sizes(archive_members, *joined);
  if (!first) return first.failure();
  return SymbolSizeViews{std::move(text).value(), std::move(first).value()};
}

Result<SymbolSizeLists> find_symbol_sizes(std::string_view archive_members) {
  auto views = find_symbol_size_views(archive_members);
  if (!views) return views.failure();
  return SymbolSizeLists{copies(views->text), copies(views->first)};
}

namespace {

Result<std::vector<SectionEntry>> section_entries_of(std::string_view memory_map) {
  std::vector<SectionEntry> entries;
  std::optional<Failure> failure;
  Status scanned = for_each_section_line(memory_map, [&](const SectionLine& line) {
    if (failure) return;
    auto address = parse_hex_u64(line.match.group(1));
    if (!address) {
      failure = address.failure();
      return;
    }
    auto size = parse_hex_u64(line.match.group(2));
    if (!size) {
      failure = size.failure();
      return;
    }
    entries.push_back(SectionEntry{*address, *size, std::string(line.module), std::nullopt});
  });
  if (!scanned) return scanned.failure();
  if (failure) return *failure;
  return entries;
}

// Below this size a second thread costs more than it saves.
constexpr std::size_t halves_from = 1u << 20;

}  // namespace

// Every input-section line lies within one line, so the two halves of the memory map, cut after a
// line's LF, give the entries of the whole in two parts: they are scanned on two threads. A failure
// is told as a scan of the whole tells it (its offsets count from the start of the memory map).
Result<std::vector<SectionEntry>> find_section_entries(std::string_view memory_map) {
  const std::size_t lf = memory_map.size() < halves_from
                             ? std::string_view::npos
                             : memory_map.find('\n', memory_map.size() / 2);
  if (lf == std::string_view::npos || lf + 1 == memory_map.size())
    return section_entries_of(memory_map);
  std::future<Result<std::vector<SectionEntry>>> second;
  try {
    second = std::async(std::launch::async, section_entries_of, memory_map.substr(lf + 1));
  } catch (const std::system_error&) {
    return section_entries_of(memory_map);  // no thread to be had
  }
  auto first = section_entries_of(memory_map.substr(0, lf + 1));
  auto rest = second.get();
  if (!first || !rest) return section_entries_of(memory_map);
  first->insert(first->end(), std::make_move_iterator(rest->begin()),
                std::make_move_iterator(rest->end()));
  return first;
}

Result<std::vector<SectionEntry>> find_fill_entries(std::string_view memory_map) {
  static const Pattern pattern(R"((\*fill\*)[ \t]+(0x\w+)[ \t]+(0x\w+)[ \t]+\n)");
  return collect<SectionEntry>(pattern, memory_map, [](const Match& m) -> Result<SectionEntry> {
    auto address = parse_hex_u64(m.group(2));
    if (!address) return address.failure();
    auto size = parse_hex_u64(m.group(3));
    if (!size) return size.failure();
    return SectionEntry{*address, *size, std::string(m.group(1)), std::nullopt};
  });
}

Result<std::vector<MemoryRegion>> find_regions(std::optional<std::string_view> configuration) {
  static const Pattern pattern(R"(\n(\S+)\s+(0x\w+)\s+(0x\w+))");
  // The LF in front lets the first region line, which follows the heading line directly, match
  // like the others.
  std::string text = "\n";
  if (configuration) text += *configuration;
  return collect<MemoryRegion>(pattern, text, [](const Match& m) -> Result<MemoryRegion> {
    auto start = parse_hex_u64(m.group(2));
    if (!start) return start.failure();
    auto limit = parse_hex_u64(m.group(3));
    if (!limit) return limit.failure();
    return MemoryRegion{std::string(m.group(1)), *start, uint128(*start) + *limit, *limit};
  });
}

}  // namespace mapfile
