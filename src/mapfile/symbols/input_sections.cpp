#include "mapfile/symbols/input_sections.h"

#include <algorithm>
#include <array>
#include <optional>

#include "mapfile/reader/hex.h"
#include "mapfile/reader/module_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/whitespace.h"

namespace mapfile {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_word_byte(char c) {
  // "\w" of the line patterns: letters, digits, "_", and (UTF-8) any letter beyond ASCII.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::size_t skip_blanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  return pos;
}

std::size_t word_end(std::string_view line, std::size_t pos) {
  while (pos < line.size() && !is_blank(line[pos])) ++pos;
  return pos;
}

// "0x" and word characters: a number as the line patterns capture it.
bool is_number_token(std::string_view token) {
  if (token.size() < 3 || token[0] != '0' || token[1] != 'x') return false;
  return std::all_of(token.begin() + 2, token.end(), is_word_byte);
}

bool is_hex_token(std::string_view token) {
  if (token.size() < 3 || token[0] != '0' || token[1] != 'x') return false;
  return std::all_of(token.begin() + 2, token.end(), is_hex_digit);
}

struct EntryLine {
  std::string_view section;  // the word before the address; empty when the line starts with it
  std::uint64_t address = 0;
  std::uint64_t size = 0;
  std::string_view module;
};

// An input section line: [white space] [one word] address size module. Nothing when the line has
// another shape; a failure when its numbers are words that are no hexadecimal numbers.
Result<std::optional<EntryLine>> entry_line(std::string_view line) {
  EntryLine entry;
  std::size_t pos = skip_blanks(line, 0);
  std::size_t end = word_end(line, pos);
  if (!is_number_token(line.substr(pos, end - pos))) {
    entry.section = line.substr(pos, end - pos);
    pos = skip_blanks(line, end);
    if (pos == end) return std::optional<EntryLine>();
    end = word_end(line, pos);
  }
  const std::string_view address = line.substr(pos, end - pos);
  pos = skip_blanks(line, end);
  if (pos == end) return std::optional<EntryLine>();
  end = word_end(line, pos);
  const std::string_view size = line.substr(pos, end - pos);
  pos = skip_blanks(line, end);
  if (pos == end || pos == line.size()) return std::optional<EntryLine>();
  if (!is_number_token(address) || !is_number_token(size)) return std::optional<EntryLine>();

  const std::string_view rest = line.substr(pos);
  if (std::none_of(rest.begin(), rest.end(), is_blank)) {
    entry.module = rest;
  } else if (auto spaced = spaced_module_text(rest)) {
    entry.module = *spaced;
  } else {
    return std::optional<EntryLine>();
  }
  auto address_value = parse_hex_u64(address);
  if (!address_value) return address_value.failure();
  auto size_value = parse_hex_u64(size);
  if (!size_value) return size_value.failure();
  entry.address = *address_value;
  entry.size = *size_value;
  return std::optional<EntryLine>(entry);
}

// White space, then an address, then what follows it after the blanks; nothing when the line does
// not start so. `blanks` counts the blanks between the address and the rest.
struct AddressLine {
  std::string_view address;
  std::uint64_t value = 0;
  std::size_t blanks = 0;
  std::string_view rest;
};

std::optional<AddressLine> address_line(std::string_view line) {
  const std::size_t start = skip_blanks(line, 0);
  if (start == 0) return std::nullopt;
  const std::size_t end = word_end(line, start);
  AddressLine parsed;
  parsed.address = line.substr(start, end - start);
  if (!is_hex_token(parsed.address)) return std::nullopt;
  auto value = parse_hex_u64(parsed.address);
  if (!value) return std::nullopt;
  parsed.value = *value;
  const std::size_t rest = skip_blanks(line, end);
  parsed.blanks = rest - end;
  parsed.rest = trim_space(line.substr(rest));
  return parsed;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A statement of the linker script that ld prints with the address it assigned: "x = .",
// ". = ALIGN (0x4)", "x += 1". A demangled name never holds an operator between blanks
// ("Foo::operator=(Foo const&)" has none).
bool is_assignment(std::string_view text) {
  static constexpr std::array<std::string_view, 11> operators = {
      "=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^="};
  for (std::size_t pos = 0; pos < text.size();) {
    pos = skip_blanks(text, pos);
    const std::size_t end = word_end(text, pos);
    const std::string_view word = text.substr(pos, end - pos);
    if (std::find(operators.begin(), operators.end(), word) != operators.end()) return true;
    pos = end;
  }
  return false;
}

std::optional<AddressLine> symbol_line(std::string_view line) {
  auto parsed = address_line(line);
  if (!parsed || parsed->blanks < 2 || parsed->rest.empty()) return std::nullopt;
  const std::string_view name = parsed->rest;
  for (std::string_view statement : {"PROVIDE (", "PROVIDE_HIDDEN (", "HIDDEN (", "ASSERT ("})
    if (starts_with(name, statement)) return std::nullopt;
  if (is_assignment(name)) return std::nullopt;
  // A second number: an output section's size and load address on a line of their own.
  if (is_hex_token(name.substr(0, word_end(name, 0)))) return std::nullopt;
  return parsed;
}

// "0x27 (size before relaxing)", in any language: a size followed by a parenthesised remark.
bool is_size_before_relaxing(std::string_view line) {
  auto parsed = address_line(line);
  return parsed && parsed->blanks > 0 && parsed->rest.size() >= 2 && parsed->rest.front() == '(' &&
         parsed->rest.back() == ')';
}

void size_symbols(InputSection& section) {
  if (section.symbols.empty()) return;
  const uint128 end = uint128(section.address) + section.size;
  std::vector<std::uint64_t> addresses;
  addresses.reserve(section.symbols.size());
  for (const MapSymbol& symbol : section.symbols) addresses.push_back(symbol.address_value);
  std::sort(addresses.begin(), addresses.end());
  for (MapSymbol& symbol : section.symbols) {
    auto next = std::upper_bound(addresses.begin(), addresses.end(), symbol.address_value);
    uint128 stop = next == addresses.end() ? end : std::min<uint128>(*next, end);
    symbol.size = stop > symbol.address_value ? std::uint64_t(stop - symbol.address_value) : 0;
  }
}

}  // namespace

Result<std::vector<InputSection>> read_input_sections(std::string_view memory_map) {
  std::vector<InputSection> sections;
  std::string_view previous;  // the line before, for a section name on a line of its own
  InputSection* open = nullptr;  // the section whose symbol lines may follow
  bool first_under = false;      // no line under `open` yet
  std::size_t pos = 0;
  while (pos < memory_map.size()) {
    std::size_t lf = memory_map.find('\n', pos);
    if (lf == std::string_view::npos) lf = memory_map.size();
    const std::string_view line = memory_map.substr(pos, lf - pos);
    pos = lf + 1;

    auto entry = entry_line(line);
    if (!entry) return entry.failure();
    if (*entry) {
      if (open) size_symbols(*open);
      InputSection section;
      std::string_view name = (*entry)->section;
      if (name.empty()) {
        // Name too long for its column: ld put it alone on the line before.
        const std::string_view above = trim_space(previous);
        if (!above.empty() && std::none_of(above.begin(), above.end(), is_blank)) name = above;
      }
      section.section = std::string(name);
      section.address = (*entry)->address;
      section.size = (*entry)->size;
      section.module = std::string((*entry)->module);
      sections.push_back(std::move(section));
      open = sections.back().is_fill() ? nullptr : &sections.back();
      first_under = true;
    } else if (open) {
      if (auto symbol = symbol_line(line)) {
        open->symbols.push_back(MapSymbol{std::string(symbol->rest), std::string(symbol->address),
                                          symbol->value, 0});
      } else if (!(first_under && is_size_before_relaxing(line))) {
        size_symbols(*open);
        open = nullptr;
      }
      first_under = false;
    }
    previous = line;
  }
  if (open) size_symbols(*open);
  return sections;
}

}  // namespace mapfile
