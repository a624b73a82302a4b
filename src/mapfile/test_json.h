/*
 * Parses JSON text by recursive descent into a tree of Json values that tests then query by key,
 * index and type. parse_json runs a Reader over the text once, from front to back; each read
 * function starts at the shared position and leaves it just behind what it consumed. An error at
 * any depth comes back as an empty optional and ends the whole parse, so no partial tree gets out.
 * Asking a finished value for the wrong type throws instead.
 */
#pragma once
// Test helper: a strict reader of JSON text, to check what the JSON renderers write. It accepts
// exactly the JSON grammar (RFC 8259) and keeps numbers as written, so that a test can tell an
// integer from a fraction; object members keep their order. "\u" escapes are decoded one by one
// (surrogate pairs are not joined: the writer under test escapes nothing above U+001F).

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mapfile::testing {

// Declared ahead so that the array and object types can name Json, which in turn holds them
// through pointers.
struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::vector<std::pair<std::string, Json>>;

struct JsonNumber {
  std::string text;  // as written
  // Judges the spelling, not the value: "1e3" and "2.0" both count as no integer.
  bool is_integer() const { return text.find_first_of(".eE") == std::string::npos; }
};

// Arrays and objects sit behind shared pointers, so copying a Json shares its children rather than
// duplicating them. The accessors throw std::bad_variant_access when the value is of another type.
struct Json {
  std::variant<std::nullptr_t, bool, JsonNumber, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      value;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(value); }
  const std::string& str() const { return std::get<std::string>(value); }
  const JsonNumber& number() const { return std::get<JsonNumber>(value); }
  const JsonArray& array() const { return *std::get<std::shared_ptr<JsonArray>>(value); }
  const JsonObject& object() const { return *std::get<std::shared_ptr<JsonObject>>(value); }
  // The member `key` of an object; throws std::out_of_range when there is none.
  const Json& operator[](std::string_view key) const {
    for (const auto& [name, member] : object())
      if (name == key) return member;
    throw std::out_of_range("no member " + std::string(key));
  }
  // An integer value; throws when the value is no integer.
  long long integer() const {
    if (!number().is_integer()) throw std::invalid_argument("not an integer: " + number().text);
    // Throws std::out_of_range for an integer that does not fit in long long.
    return std::stoll(number().text);
  }
  // The minus sign is refused explicitly because std::stoull accepts it and wraps: "-1" would
  // become the largest unsigned value.
  unsigned long long unsigned_integer() const {
    if (!number().is_integer() || number().text[0] == '-')
      throw std::invalid_argument("not an unsigned integer: " + number().text);
    return std::stoull(number().text);
  }
};

namespace json_detail {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Json> document() {
    auto value = read_value();
    skip_space();
    // Trailing white space is fine, but anything else after the value fails the document, as in "1
    // 2".
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  // Skips white space first, and that stays skipped even when `c` is not there; callers can
  // therefore try one character after another.
  bool eat(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Does not check what follows the word: "nullx" matches here, and the leftover x is refused by
  // whoever expects a comma, a bracket or the end.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<Json> read_value() {
    skip_space();
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    if (c == '{') return read_object();
    if (c == '[') return read_array();
    if (c == '"') {
      auto s = read_string();
      if (!s) return std::nullopt;
      return Json{std::move(*s)};
    }
    if (literal("null")) return Json{nullptr};
    if (literal("true")) return Json{true};
    if (literal("false")) return Json{false};
    // Whatever is left must be a number; any other character fails there for want of a digit.
    return read_number();
  }

  std::optional<Json> read_number() {
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // A leading zero stands alone: of "01" only the 0 is taken, and the 1 left behind makes the
    // caller fail.
    if (pos_ < text_.size() && text_[pos_] == '0')
      ++pos_;
    else if (digits() == 0)
      return std::nullopt;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) return std::nullopt;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) return std::nullopt;
    }
    return Json{JsonNumber{std::string(text_.substr(start, pos_ - start))}};
  }

  // Writes a code point as one to four bytes, six bits in each continuation byte. U+00E9 takes
  // two: 0xC0 | 3 gives 0xC3, and 0x80 | 0x29 gives 0xA9.
  static void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | cp >> 6);
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | cp >> 12);
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | cp >> 18);
      out += char(0x80 | (cp >> 12 & 0x3F));
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }

  std::optional<unsigned> hex4() {
    // Checked once up front, so the loop can read four characters without testing for the end.
    if (pos_ + 4 > text_.size()) return std::nullopt;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      // Makes room for the next digit: "00e9" runs through 0, 0, 0xE and ends at 0xE9.
      v <<= 4;
      if (h >= '0' && h <= '9')
        v |= unsigned(h - '0');
      else if (h >= 'a' && h <= 'f')
        v |= unsigned(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        v |= unsigned(h - 'A' + 10);
      else
        return std::nullopt;
    }
    return v;
  }

  // Returns the text between the quotes with its escapes decoded; bytes outside escapes are copied
  // as they are, without checking that they form valid UTF-8.
  std::optional<std::string> read_string() {
    if (!eat('"')) return std::nullopt;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
      // mistaken for control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;  // raw control character
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return std::nullopt;
      switch (text_[pos_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto cp = hex4();
          if (!cp) return std::nullopt;
          append_utf8(out, *cp);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::optional<Json> read_array() {
    eat('[');
    auto array = std::make_shared<JsonArray>();
    // The empty array is settled before the loop, which demands a value after each comma; "[1,]"
    // therefore fails.
    if (eat(']')) return Json{array};
    do {
      auto value = read_value();
      if (!value) return std::nullopt;
      array->push_back(std::move(*value));
    } while (eat(','));
    if (!eat(']')) return std::nullopt;
    return Json{array};
  }

  std::optional<Json> read_object() {
    eat('{');
    auto object = std::make_shared<JsonObject>();
    if (eat('}')) return Json{object};
    do {
      skip_space();
      auto key = read_string();
      if (!key || !eat(':')) return std::nullopt;
      for (const auto& member : *object)
        if (member.first == *key) return std::nullopt;  // duplicate keys are refused
      auto value = read_value();
      if (!value) return std::nullopt;
      object->emplace_back(std::move(*key), std::move(*value));
    } while (eat(','));
    if (!eat('}')) return std::nullopt;
    return Json{object};
  }

  // Only a view: the text must outlive the Reader, while the resulting values own copies of their
  // strings.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace json_detail

// The JSON document in `text`, or nothing when it is not valid JSON (or repeats a key).
inline std::optional<Json> parse_json(std::string_view text) {
  return json_detail::Reader(text).document();
}

}  // namespace mapfile::testing
