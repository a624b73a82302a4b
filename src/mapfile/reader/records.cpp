#include "mapfile/reader/records.h"

#include <string>

#include "mapfile/reader/hex.h"
#include "mapfile/reader/pattern.h"
#include "mapfile/reader/whitespace.h"

namespace mapfile {
namespace {

// Collects one record per match; the first failure of `make` ends the scan.
template <class Record, class Make>
Result<std::vector<Record>> collect(const Pattern& pattern, std::string_view text, Make make) {
  std::vector<Record> records;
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

// Function-section lines are found by ".text.(.*)\s+(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n", written so
// that a long run of blanks cannot make the scan quadratic. In that form the greedy "(.*)" gives
// back one character at a time, and at every blank it lands on, "\s+" runs over the rest of the
// blank run before "0x" fails: a ".text." line with a megabyte of blanks and no numbers would keep
// a job busy for hours. Only the last blank of a run can end "(.*)" in a match (ending it earlier
// gives the same numbers with a shorter name, and the greedy group tries the longer one first), and
// a run that goes on past the line end is entered at the line's LF, the last place "(.*)" can stop.
// So "(.*)" ends at one white-space character followed by "0x", or at the LF followed by any white
// space: the same matches and groups, in time linear in the line. records_test.cpp holds the two
// forms to the same results.
const char* const text_symbol_expression =
    R"(\.text\.(.*)(?:\s|\n\s*)(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n)";

}  // namespace

Result<std::vector<SymbolSize>> find_text_symbol_sizes(std::string_view archive_members) {
  static const Pattern pattern(text_symbol_expression);
  return collect<SymbolSize>(pattern, archive_members, [](const Match& m) -> Result<SymbolSize> {
    auto size = parse_hex_u64(m.group(3));
    if (!size) return size.failure();
    return SymbolSize{std::string(trim_space(m.group(1))), std::string(m.group(2)), *size,
                      std::string(m.group(4))};
  });
}

Result<std::vector<SymbolSize>> find_first_symbol_sizes(std::string_view archive_members) {
  static const Pattern pattern(
      R"((0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n[ \t]+(0x\w+)[ \t]+(\S+)\n)");
  return collect<SymbolSize>(pattern, archive_members, [](const Match& m) -> Result<SymbolSize> {
    auto size = parse_hex_u64(m.group(2));
    if (!size) return size.failure();
    return SymbolSize{std::string(trim_space(m.group(5))), std::string(m.group(1)), *size,
                      std::string(m.group(3))};
  });
}

Result<std::vector<SectionEntry>> find_section_entries(std::string_view memory_map) {
  static const Pattern pattern(R"((0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n)");
  return collect<SectionEntry>(pattern, memory_map, [](const Match& m) -> Result<SectionEntry> {
    auto address = parse_hex_u64(m.group(1));
    if (!address) return address.failure();
    auto size = parse_hex_u64(m.group(2));
    if (!size) return size.failure();
    return SectionEntry{*address, *size, std::string(m.group(3)), std::nullopt};
  });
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
