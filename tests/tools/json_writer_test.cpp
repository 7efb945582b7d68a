/*
 * Checks JSON writing in three steps: the escaping of single strings, the exact layout JsonWriter
 * gives to arrays and objects, and a round trip through the JSON reader. The output is appended to
 * a string the test owns, and the tests read it as soon as the outermost array or object is ended.
 * The round trip builds its expected rows alongside the writing, in the "name=value" form that
 * ReadJsonText returns.
 */
#include "tools/formats/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "read_whole.h"

namespace quorbis {
namespace {

TEST(AppendJsonString, EscapesQuotesBackslashesAndControlsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Pascal Corner", "\"Pascal Corner\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\ORV", "\"C:\\\\ORV\""},
      {"a/b", "\"a/b\""},
      {"line\nend\r\t", "\"line\\u000aend\\u000d\\u0009\""},
      {std::string_view("\0\x01\x1F", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x7F", "\"\x7F\""},
      {"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9D\x84\x9E",
       "\"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9D\x84\x9E\""},
  };
  for (const auto& [text, written] : cases) {
    std::string out;
    AppendJsonString(out, text);
    EXPECT_EQ(out, written);
    // Escaped in place, within its room, the same text without the quotes;
    // nothing after the room is touched.
    std::string room(JsonEscapedRoom(text.size()) + 8, '#');
    // The text sits at the front of its room and grows to the right; three control bytes become 18
    // characters, so the room has to be there before the call.
    text.copy(room.data(), text.size());
    // The returned pointer is the end of the escaped text; no terminator marks it.
    char* end = EscapeJsonInPlace(room.data(), room.data() + text.size());
    EXPECT_EQ(std::string(room.data(), end), written.substr(1, written.size() - 2));
    EXPECT_EQ(room.substr(room.size() - 8), "########");
  }
}

TEST(JsonWriter, WritesOneMemberPerLine) {
  std::string out;
  JsonWriter writer(out);
  writer.BeginArray();
  writer.BeginObject();
  writer.Key("Number");
  writer.Integer(3);
  writer.Key("ForumName");
  writer.String("New Users");
  writer.EndObject();
  writer.BeginObject();
  writer.EndObject();
  writer.EndArray();
  // The comma between two objects appears although no call asks for it, and an object without
  // members stays on one line as {}.
  EXPECT_EQ(out,
            "[\n"
            "  {\n"
            "    \"Number\": 3,\n"
            "    \"ForumName\": \"New Users\"\n"
            "  },\n"
            "  {}\n"
            "]\n");

  std::string empty;
  JsonWriter emptyWriter(empty);
  emptyWriter.BeginArray();
  emptyWriter.EndArray();
  EXPECT_EQ(empty, "[]\n");

  std::string nested;  // the shape of a report: an object holding an array
  JsonWriter report(nested);
  // A newline ends the text after the outermost brace only; the inner array's bracket is followed
  // directly by its comma.
  report.BeginObject();
  report.Key("findings");
  report.BeginArray();
  report.String("x");
  report.EndArray();
  report.Key("errors");
  report.Integer(-2);
  report.Key("forum");
  report.Null();
  report.EndObject();
  EXPECT_EQ(nested,
            "{\n  \"findings\": [\n    \"x\"\n  ],\n  \"errors\": -2,\n  \"forum\": null\n}\n");
}

TEST(JsonWriter, WhatItWritesReadsBackTheSame) {
  // The last text holds a backslash and not an escape: written without doubling it, it would read
  // back as "A stays as text".
  const std::string texts[] = {
      "",
      "\"",
      "\\",
      std::string("\0\x01\x1F\x7F", 4),
      "a\r\nb\tc",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E",
      "\\u0041 stays as text",
  };
  // The smallest value is the delicate one, as its magnitude does not fit in an int64_t.
  const int64_t numbers[] = {0, -1, 400, std::numeric_limits<int64_t>::min(),
                             std::numeric_limits<int64_t>::max()};
  std::string out;
  JsonWriter writer(out);
  testing::Rows expected;
  writer.BeginArray();
  for (const std::string& text : texts) {
    writer.BeginObject();
    // Using the text as key and value alike puts both through the escaping; the empty text gives
    // the row "=".
    writer.Key(text);
    writer.String(text);
    writer.EndObject();
    expected.push_back({text + "=" + text});
  }
  writer.BeginObject();
  std::vector<std::string> members;
  for (const int64_t number : numbers) {
    // The size is taken before the push below, so the names run from n0 to n4 without a repeat.
    const std::string name = "n" + std::to_string(members.size());
    writer.Key(name);
    writer.Integer(number);
    members.push_back(name + "=#" + std::to_string(number));
  }
  writer.EndObject();
  expected.push_back(members);
  writer.EndArray();

  const auto read = testing::ReadJsonText(out);
  ASSERT_FALSE(read.error) << read.error->Describe();
  EXPECT_EQ(read.rows, expected);
}

}  // namespace
}  // namespace quorbis
