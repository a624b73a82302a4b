#pragma once
// A small writer of JSON text, for output only: the command line's --format json. Objects and
// arrays are written with two blanks of indentation per level, one member per line, except those
// opened on one line (a table row, say), which keep all they hold on that line.
//
// Texts are UTF-8 (the map text is checked when it is read) and pass through unchanged, except the
// quotation mark, the backslash and the control characters, which are escaped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mapfile {

class JsonWriter {
 public:
  enum class Layout { lines, one_line };

  void begin_object(Layout layout = Layout::lines);
  void end_object();
  void begin_array(Layout layout = Layout::lines);
  void end_array();
  // Names the next value of the object being written.
  void key(std::string_view name);

  void string(std::string_view text);
  void number(std::uint64_t value);
  // A number already written in JSON's notation: "-52", "12.50".
  void number_text(std::string_view number);
  void null();

  // The whole text, ending with LF. The writer is empty afterwards.
  std::string finish();

 private:
  struct Level {
    bool one_line;
    bool empty = true;
  };
  void open(char bracket, Layout layout);
  void close(char bracket);
  void before_value();

  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// `text` as a JSON string, quotation marks included.
void append_json_string(std::string& out, std::string_view text);

}  // namespace mapfile
