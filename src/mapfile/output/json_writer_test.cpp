/*
 * Checks the writer's output both as exact text and by parsing it back, so a slip in escaping or
 * layout shows up even when the result is still valid JSON. The first test feeds single strings to
 * the free function; the second drives one writer through nested containers, each key followed by
 * its value, and takes the text at the end.
 */
#include "mapfile/output/json_writer.h"

#include <gtest/gtest.h>

#include "mapfile/test_json.h"

namespace mapfile {
namespace {

TEST(JsonWriter, EscapesQuotesBackslashesAndControlCharactersOnly) {
  struct Case {
    // Both are std::string because one input holds a NUL: built with its length of 7, it keeps the
    // bytes after it.
    std::string text, json;
  } cases[] = {
      {"plain.o", "\"plain.o\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\sdk\\lib.a", "\"C:\\\\sdk\\\\lib.a\""},
      {"a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
      {std::string("nul\0x\x01\x1f", 7), "\"nul\\u0000x\\u0001\\u001f\""},
      {"\x7f/中文.o", "\"\x7f/中文.o\""},  // DEL, the solidus and UTF-8 pass through
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.json);
    auto back = testing::parse_json(out);
    ASSERT_TRUE(back) << out;
    EXPECT_EQ(back->str(), c.text);
  }
}

TEST(JsonWriter, PutsMembersOnLinesOfTheirOwnExceptInOneLineContainers) {
  JsonWriter json;
  json.begin_object();
  json.key("kind");
  json.string("afile");
  json.key("empty");
  // With nothing inside, the array stays "[]" even in the multi-line layout.
  json.begin_array();
  json.end_array();
  json.key("rows");
  json.begin_array();
  // Two rows, to show a comma between them and none after the last.
  for (std::uint64_t n : {1u, 2u}) {
    json.begin_object(JsonWriter::Layout::one_line);
    json.key("label");
    json.number(n);
    json.key("values");
    json.begin_object();  // inside a one-line row: one line too
    json.key("FLASH");
    json.number_text("-52");
    json.key("RAM");
    json.null();
    json.end_object();
    json.end_object();
  }
  json.end_array();
  json.key("max");
  // The largest 64-bit value, which a double would round.
  json.number(18446744073709551615u);
  json.end_object();
  const std::string text = json.finish();
  EXPECT_EQ(text,
            "{\n"
            "  \"kind\": \"afile\",\n"
            "  \"empty\": [],\n"
            "  \"rows\": [\n"
            "    {\"label\": 1, \"values\": {\"FLASH\": -52, \"RAM\": null}},\n"
            "    {\"label\": 2, \"values\": {\"FLASH\": -52, \"RAM\": null}}\n"
            "  ],\n"
            "  \"max\": 18446744073709551615\n"
            "}\n");
  EXPECT_TRUE(testing::parse_json(text));
}

}  // namespace
}  // namespace mapfile
