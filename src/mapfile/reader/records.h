#pragma once
// Records that the line patterns find in the sections of a map text. Every list keeps the order in
// which its records stand in the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

__extension__ using uint128 = unsigned __int128;

// One line of the memory configuration.
struct MemoryRegion {
  std::string name;
  std::uint64_t start = 0;
  // start + limit, exactly: the default region's length is the largest 64-bit value, so the sum
  // needs more than 64 bits.
  uint128 end = 0;
  std::uint64_t limit = 0;

  bool operator==(const MemoryRegion&) const = default;
};

// One input section, or one fill gap ("*fill*"), of the memory map.
struct SectionEntry {
  std::uint64_t address = 0;
  std::uint64_t size = 0;
  std::string module;               // the input file as written: "lib/libx.a(m.o)", "build/a.o"
  std::optional<std::string> name;  // the member name; the reader leaves it unset

  bool operator==(const SectionEntry&) const = default;
};

// A symbol together with the size of the input section that holds it.
struct SymbolSize {
  std::string func;     // without white space at either end
  std::string address;  // as written; never read as a number
  std::uint64_t size = 0;
  std::string module;

  bool operator==(const SymbolSize&) const = default;
};

// Input-section lines whose module text holds blanks ("c:/program files (x86)/.../libgcc.a(x.o)")
// are the exception to "one word up to the line end". This gives `text` with the blanks and tabs of
// each such module text turned into \x01, from the module's start to its line's LF, so that patterns
// written for one-word module texts take them whole; nothing when the text has none. Offsets and
// lengths are those of `text`, so a group found in the result is read from `text` at the same place.
Result<std::optional<std::string>> join_spaced_module_texts(std::string_view text);

// Function-section lines (".text.NAME  0xADDR  0xSIZE  module") of the archive-member part; the
// numbers may stand on the line after a long name.
Result<std::vector<SymbolSize>> find_text_symbol_sizes(std::string_view archive_members);

// A section line with the first symbol line under it, in the archive-member part.
Result<std::vector<SymbolSize>> find_first_symbol_sizes(std::string_view archive_members);

// Both symbol-size lists of the archive-member part, which share one look for module texts with
// blanks: find_text_symbol_sizes() and find_first_symbol_sizes() in one call.
struct SymbolSizeLists {
  std::vector<SymbolSize> text;
  std::vector<SymbolSize> first;
};
Result<SymbolSizeLists> find_symbol_sizes(std::string_view archive_members);

// A SymbolSize that views its texts instead of holding copies.
struct SymbolSizeView {
  std::string_view func;
  std::string_view address;
  std::uint64_t size = 0;
  std::string_view module;

  bool operator==(const SymbolSizeView&) const = default;
};

// find_symbol_sizes() with views into `archive_members`, which must outlive them.
struct SymbolSizeViews {
  std::vector<SymbolSizeView> text;
  std::vector<SymbolSizeView> first;
};
Result<SymbolSizeViews> find_symbol_size_views(std::string_view archive_members);

// Input-section lines ("0xADDR  0xSIZE  module") of the memory map.
Result<std::vector<SectionEntry>> find_section_entries(std::string_view memory_map);

// Fill lines ("*fill*  0xADDR  0xSIZE" and nothing but blanks after) of the memory map.
Result<std::vector<SectionEntry>> find_fill_entries(std::string_view memory_map);

// The region lines of the memory configuration; an absent configuration has none.
Result<std::vector<MemoryRegion>> find_regions(std::optional<std::string_view> configuration);

}  // namespace mapfile
