#include "mapfile/reader/record_patterns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mapfile {
namespace {

// The matchers walk the subject byte by byte. Within ASCII, "\w" is [0-9A-Za-z_] and "\s" is
// [\t\n\v\f\r ] (with UCP as without); a byte outside ASCII belongs to a character that may be a
// letter or a space, so meeting one where a class decides makes the matcher unsure. "[ \t]", "\n",
// "0x" and "." need no class: no byte outside ASCII is any of them, and "." takes all but LF.

enum class Step { fail, ok, unsure };

bool is_ascii(unsigned char c) { return c < 0x80; }
bool all_ascii(std::string_view text) { return ascii_prefix_length(text) == text.size(); }
bool is_word(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// A reader of the subject from a position; every run is maximal, as the expressions need it: each
// run is followed by something it cannot take, so a backtracking matcher never finds a match by
// giving any of it back.
class Cursor {
 public:
  Cursor(std::string_view subject, std::size_t at) : s_(subject), i_(at) {}

  std::size_t at() const { return i_; }
  bool at_end() const { return i_ >= s_.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(s_[i_]); }

  // "0x" here; moves past it.
  bool hex_prefix() {
    if (i_ + 1 >= s_.size() || s_[i_] != '0' || s_[i_ + 1] != 'x') return false;
    i_ += 2;
    return true;
  }
  bool byte(char c) {
    if (at_end() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  // "[ \t]+"
  bool blanks() {
    const std::size_t from = i_;
    while (!at_end() && is_blank(peek())) ++i_;
    return i_ > from;
  }
  // "\w+"
  Step word() {
    const std::size_t from = i_;
    for (; !at_end(); ++i_) {
      const unsigned char c = peek();
      if (!is_ascii(c)) return Step::unsure;
      if (!is_word(c)) break;
    }
    return i_ > from ? Step::ok : Step::fail;
  }
  // "\S+"
  Step non_space() {
    const std::size_t from = i_;
    // A module's path is long: eight bytes at a time while none is white space (each below 0x21)
    // or outside ASCII.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (std::uint64_t w; i_ + 8 <= s_.size(); i_ += 8) {
      std::memcpy(&w, s_.data() + i_, 8);
      if ((((w - ones * 0x21) & ~w) | w) & highs) break;
    }
    for (; !at_end(); ++i_) {
      const unsigned char c = peek();
      if (!is_ascii(c)) return Step::unsure;
      if (is_space(c)) break;
    }
    return i_ > from ? Step::ok : Step::fail;
  }
  // "\s*"
  Step spaces() {
    for (; !at_end(); ++i_) {
      const unsigned char c = peek();
      if (!is_ascii(c)) return Step::unsure;
      if (!is_space(c)) break;
    }
    return Step::ok;
  }
  // "(0x\w+)"; `group` views it.
  Step hex_word(std::string_view& group) {
    const std::size_t from = i_;
    if (!hex_prefix()) return Step::fail;
    const Step step = word();
    group = s_.substr(from, i_ - from);
    return step;
  }
  std::string_view since(std::size_t from) const { return s_.substr(from, i_ - from); }

 private:
  std::string_view s_;
  std::size_t i_;
};

// Runs the steps of one attempt: the first step that does not succeed decides.
#define STEP(expr)                       \
  do {                                   \
    const Step step_ = (expr);           \
    if (step_ != Step::ok) return step_; \
  } while (false)
#define MUST(cond)                  \
  do {                              \
    if (!(cond)) return Step::fail; \
  } while (false)

// Calls `attempt(start)` at each place from `offset` on where `literal` stands, in order, until
// one matches or is unsure. The places are found by memchr() on the literal's byte at `key`, its
// "x", which is rarer in a map than "0" or ".".
template <class Attempt>
QuickScan scan_from(std::string_view subject, std::size_t offset, std::string_view literal,
                    std::size_t key, Attempt attempt) {
  const char* const begin = subject.data();
  const char* const end = begin + subject.size();
  for (const char* from = begin + std::min(subject.size(), offset + key); from < end;) {
    const char* hit = static_cast<const char*>(
        std::memchr(from, literal[key], static_cast<std::size_t>(end - from)));
    if (!hit) break;
    from = hit + 1;
    const std::size_t at = static_cast<std::size_t>(hit - begin) - key;
    if (subject.compare(at, literal.size(), literal) != 0) continue;
    const Step step = attempt(at);
    if (step == Step::ok) return {QuickScan::found};
    if (step == Step::unsure) return {QuickScan::unsure, at};
  }
  return {QuickScan::none};
}

// "(0x\w+)[ \t]+(0x\w+)[ \t]+(\S++)(?:\n|([ \t]++\S[^\n]*+)(?:\n|\z))"
Step section_line_at(std::string_view s, std::size_t start, Match& match) {
  Cursor c(s, start);
  std::string_view address, size;
  STEP(c.hex_word(address));
  MUST(c.blanks());
  STEP(c.hex_word(size));
  MUST(c.blanks());
  const std::size_t module_from = c.at();
  STEP(c.non_space());
  const std::string_view module = c.since(module_from);
  if (c.byte('\n')) {
    match.set(s, start, c.at(), {address, size, module, {}});
    return Step::ok;
  }
  // The rest of the line: blanks, then anything but white space, then up to the LF or the end.
  const std::size_t rest_from = c.at();
  MUST(c.blanks());
  MUST(!c.at_end());
  if (!is_ascii(c.peek())) return Step::unsure;
  MUST(!is_space(c.peek()));
  const std::size_t lf = s.find('\n', c.at());
  const std::size_t rest_end = lf == std::string_view::npos ? s.size() : lf;
  const std::size_t end = lf == std::string_view::npos ? s.size() : lf + 1;
  match.set(s, start, end, {address, size, module, s.substr(rest_from, rest_end - rest_from)});
  return Step::ok;
}

QuickScan section_line_quick(std::string_view subject, std::size_t offset, Match& match) {
  return scan_from(subject, offset, "0x", 1,
                   [&](std::size_t at) { return section_line_at(subject, at, match); });
}

// "(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n", the tail of the function-section pattern from `at`; the
// groups go to `address`, `size` and `module`, and `end` is past the LF.
Step numbers_line_at(std::string_view s, std::size_t at, std::string_view& address,
                     std::string_view& size, std::string_view& module, std::size_t& end) {
  Cursor c(s, at);
  STEP(c.hex_word(address));
  MUST(c.blanks());
  STEP(c.hex_word(size));
  MUST(c.blanks());
  const std::size_t module_from = c.at();
  STEP(c.non_space());
  module = c.since(module_from);
  MUST(c.byte('\n'));
  end = c.at();
  return Step::ok;
}

// Where the line of a function-section name ends, and whether it is ASCII from the name on.
struct NameLine {
  std::size_t end = 0;
  std::size_t lf = std::string_view::npos;  // the LF at `end`, if the line has one
  bool ascii = false;
};

// "\.text\.(.*)(?:\s|\n\s*)(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n" at `start`: "(.*)" gives back from
// the line end one character at a time. At the LF, "\s" takes the LF and the numbers must follow at
// once, or "\n\s*" takes the LF and all white space after it (giving any back leaves white space
// where "0x" must stand): both come to the numbers after that white space. Before the LF, "\s"
// takes one white-space character of the line, and the numbers follow it on the same line. The
// line must be ASCII for its characters to be told apart one byte at a time.
Step text_symbol_at(std::string_view s, std::size_t start, const NameLine& line, Match& match) {
  if (!line.ascii) return Step::unsure;
  const std::size_t name_from = start + 6;
  std::string_view address, size, module;
  std::size_t end = 0;
  if (line.lf != std::string_view::npos) {
    Cursor after(s, line.lf + 1);
    STEP(after.spaces());
    const Step step = numbers_line_at(s, after.at(), address, size, module, end);
    if (step == Step::unsure) return step;
    if (step == Step::ok) {
      match.set(s, start, end, {s.substr(name_from, line.lf - name_from), address, size, module});
      return Step::ok;
    }
  }
  for (std::size_t k = line.end; k-- > name_from;) {
    if (!is_space(static_cast<unsigned char>(s[k])) || k + 1 >= s.size() || s[k + 1] != '0')
      continue;
    // On an ASCII line the numbers are judged for certain, and end at its LF if anywhere.
    if (numbers_line_at(s, k + 1, address, size, module, end) == Step::ok) {
      match.set(s, start, end, {s.substr(name_from, k - name_from), address, size, module});
      return Step::ok;
    }
  }
  return Step::fail;
}

QuickScan text_symbol_quick(std::string_view subject, std::size_t offset, Match& match) {
  NameLine line;
  return scan_from(subject, offset, ".text.", 3, [&](std::size_t at) {
    const std::size_t name_from = at + 6;
    if (name_from > line.end) {  // a candidate on a line of its own; others share their line's
      line.lf = subject.find('\n', name_from);
      line.end = line.lf == std::string_view::npos ? subject.size() : line.lf;
      line.ascii = all_ascii(subject.substr(name_from, line.end - name_from));
    }
    return text_symbol_at(subject, at, line, match);
  });
}

// "(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n[ \t]+(0x\w+)[ \t]+(\S+)\n"
Step first_symbol_at(std::string_view s, std::size_t start, Match& match) {
  std::string_view address, size, module;
  std::size_t line_end = 0;
  STEP(numbers_line_at(s, start, address, size, module, line_end));
  Cursor c(s, line_end);
  MUST(c.blanks());
  std::string_view symbol_address;
  STEP(c.hex_word(symbol_address));
  MUST(c.blanks());
  const std::size_t symbol_from = c.at();
  STEP(c.non_space());
  const std::string_view symbol = c.since(symbol_from);
  MUST(c.byte('\n'));
  match.set(s, start, c.at(), {address, size, module, symbol_address, symbol});
  return Step::ok;
}

QuickScan first_symbol_quick(std::string_view subject, std::size_t offset, Match& match) {
  return scan_from(subject, offset, "0x", 1,
                   [&](std::size_t at) { return first_symbol_at(subject, at, match); });
}

#undef STEP
#undef MUST

}  // namespace

// Input-section lines: "(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n". A module text that holds blanks (a
// toolchain under "Program Files") is the rest of the line instead: group 4 takes what follows the
// first word when more words follow, and spaced_module_text() decides whether the whole rest is a
// module. Both branches share the first word, and the second is possessive and ends at the line's
// LF, or at the end of a text without a last LF, so a failing line is passed over in one step and
// a line of numbers without end stays linear. ("\S+\n" never gives back a character that could
// help, so "\S++" matches the same.)
const RecordPattern section_line_pattern = {
    R"((0x\w+)[ \t]+(0x\w+)[ \t]+(\S++)(?:\n|([ \t]++\S[^\n]*+)(?:\n|\z)))", section_line_quick};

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
const RecordPattern text_symbol_pattern = {
    R"(\.text\.(.*)(?:\s|\n\s*)(0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n)", text_symbol_quick};

const RecordPattern first_symbol_pattern = {
    R"((0x\w+)[ \t]+(0x\w+)[ \t]+(\S+)\n[ \t]+(0x\w+)[ \t]+(\S+)\n)", first_symbol_quick};

}  // namespace mapfile
