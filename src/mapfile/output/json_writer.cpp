/*
 * Builds JSON text in one string, with a stack of open containers deciding the commas, line breaks
 * and indentation. Every value and key passes through `before_value`, which writes the separator
 * the innermost container needs. Begin and end calls must pair up, and each key needs one value
 * before its object closes; only asserts check this.
 */
#include "mapfile/output/json_writer.h"

#include <cassert>

namespace mapfile {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void JsonWriter::before_value() {
  // The key already wrote the separator, so its value follows on the same line.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  // In a `lines` array at the top level, the first value gets a line end and two blanks, the
  // second a comma before them; on one line the result is "[1, 2]".
  if (!level.empty) out_ += ',';
  if (level.one_line) {
    if (!level.empty) out_ += ' ';
  } else {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
  }
  level.empty = false;
}

void JsonWriter::open(char bracket, Layout layout) {
  before_value();
  out_ += bracket;
  // A container inside a one-line container is forced onto that line, whatever layout was asked
  // for.
  const bool one_line = layout == Layout::one_line || (!levels_.empty() && levels_.back().one_line);
  levels_.push_back(Level{one_line});
}

void JsonWriter::close(char bracket) {
  assert(!levels_.empty() && !after_key_);
  const Level level = levels_.back();
  // Popped before indenting, so the bracket lines up with the line that opened it. An empty
  // container closes at once, as "[]".
  levels_.pop_back();
  if (!level.one_line && !level.empty) {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
  }
  out_ += bracket;
}

void JsonWriter::begin_object(Layout layout) { open('{', layout); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array(Layout layout) { open('[', layout); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view name) {
  assert(!after_key_);
  before_value();
  append_json_string(out_, name);
  out_ += ": ";
  after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonWriter::number(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::number_text(std::string_view number) {
  before_value();
  // Written unquoted and unchecked: the caller must pass a valid JSON number.
  out_ += number;
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

std::string JsonWriter::finish() {
  assert(levels_.empty());
  out_ += '\n';
  std::string text = std::move(out_);
  // A moved-from string has unspecified contents, so it is cleared before the writer is used
  // again.
  out_.clear();
  after_key_ = false;
  return text;
}

}  // namespace mapfile
