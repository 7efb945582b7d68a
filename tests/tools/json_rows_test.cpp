/*
 * Runs JSON texts through ReadJsonText, which copies a text into a JsonText, collects the rows
 * ReadJsonRows hands over and flattens each member to "name=value", with '#' before a number's
 * value. Accepted texts are compared as whole tables of such rows. Refused texts go through
 * ExpectRefused, which checks the message together with the line and column it names. The last
 * test looks at the byte offsets kept in the rows and turns them into lines and columns with
 * TextPositions.
 */
#include "tools/formats/json_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "read_whole.h"

namespace quorbis {
namespace {

using testing::ReadJsonText;
using testing::Rows;

// One inner list stands for one object, its members in the order of the text; an object without
// members is an empty list, so "[{"Number":"4"},{}]" gives two rows and not one.
struct GoodCase {
  std::string_view text;
  Rows rows;
};

TEST(JsonRows, ReadsTheArrayOfObjects) {
  const GoodCase cases[] = {
      {"[]", {}},
      {" \r\n\t[ \n ] \n", {}},
      {"\xEF\xBB\xBF[]", {}},
      {R"([{"Number": 3, "ForumName": "New Users"}])", {{"Number=#3", "ForumName=New Users"}}},
      {R"([{"Number":"4"},{}])", {{"Number=4"}, {}}},
      {R"([{"n": 0, "m": -12, "z": -0, "big": 123456789012345678901234567890}])",
       {{"n=#0", "m=#-12", "z=#-0", "big=#123456789012345678901234567890"}}},
      {R"([{"e": "\"\\\/\b\f\n\r\t"}])", {{"e=\"\\/\b\f\n\r\t"}}},
      {R"([{"u": "\u00e9\u20AC\uD834\uDD1E\u005A"}])",
       {{"u=\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9EZ"}}},
      {R"([{"nul": "a\u0000b"}])", {{std::string("nul=a\0b", 7)}}},
      {"[{\"\xE5\x90\x8D\": \"caf\xC3\xA9\x7F\"}]", {{"\xE5\x90\x8D=caf\xC3\xA9\x7F"}}},
      {R"([{"\u004eumber": 1, "Number ": 2}])", {{"Number=#1", "Number =#2"}}},
      {"[\n  {\n    \"a\" : \"x\" ,\n    \"b\":1\n  }\n  ,{\"a\":\"y\"}\n]",
       {{"a=x", "b=#1"}, {"a=y"}}},
  };
  for (const GoodCase& c : cases) {
    const auto read = ReadJsonText(c.text);
    // The streamed part is evaluated only when the assertion fails, which is when the error exists
    // and may be dereferenced.
    ASSERT_FALSE(read.error) << c.text << ": " << read.error->Describe();
    EXPECT_EQ(read.rows, c.rows) << c.text;
  }
}

// Lines and columns count from 1, and a column counts characters, not bytes: in the case whose key
// is one three-byte character, the faulty x is at column 8, though it is the tenth byte of its
// line.
struct BadCase {
  std::string_view text;
  int64_t line, column;
  std::string_view message;
};

void ExpectRefused(const BadCase& c) {
  const auto read = ReadJsonText(c.text);
  // A failed ASSERT leaves this function alone, so the error is not dereferenced below and the
  // caller's loop goes on to its next case. The cut to 40 bytes keeps the texts of 100000 brackets
  // out of the failure output.
  ASSERT_TRUE(read.error) << c.text.substr(0, 40);
  EXPECT_EQ(read.error->message, c.message) << c.text.substr(0, 40);
  EXPECT_EQ(read.error->position.line, c.line) << c.text.substr(0, 40);
  EXPECT_EQ(read.error->position.column, c.column) << c.text.substr(0, 40);
}

TEST(JsonRows, RefusesValuesOutsideTheShapeWhereTheyBegin) {
  // The cases hold views, so these strings need names that outlive the table; a temporary built
  // inside it would be gone before the loop runs. The refusal is expected at the second bracket of
  // deepRows and at the first one after the key in deepValue, however many follow.
  const std::string deepRows = std::string(100000, '[');
  const std::string deepValue = R"([{"a": )" + std::string(100000, '[');
  const BadCase cases[] = {
      {"", 1, 1, "the file holds nothing; it must hold an array of objects, one per forum"},
      {"  \n ", 2, 2, "the file holds nothing; it must hold an array of objects, one per forum"},
      {R"({"Number": 1})", 1, 1,
       "the file is not an array; it must be an array of objects, [{...}, {...}], one per "
       "forum"},
      {"[1]", 1, 2,
       "element 1 of the array is not an object; the file must be an array of objects, one per "
       "forum"},
      {R"([{}, "x"])", 1, 6,
       "element 2 of the array is not an object; the file must be an array of objects, one per "
       "forum"},
      {deepRows, 1, 2,
       "element 1 of the array is not an object; the file must be an array of objects, one per "
       "forum"},
      {deepValue, 1, 8,
       "the value of \"a\" is an array; each value must be a string or an integer"},
      {R"([{"a": {"b": 1}}])", 1, 8,
       "the value of \"a\" is an object; each value must be a string or an integer"},
      {R"([{"a": 1.5}])", 1, 8,
       "the value of \"a\" is 1.5, which is not an integer; each value must be a string or an "
       "integer"},
      {R"([{"a": -2E+3}])", 1, 8,
       "the value of \"a\" is -2E+3, which is not an integer; each value must be a string or an "
       "integer"},
      {R"([{"a": true}])", 1, 8,
       "the value of \"a\" is true; each value must be a string or an integer"},
      {R"([{"a": false}])", 1, 8,
       "the value of \"a\" is false; each value must be a string or an integer"},
      {R"([{"a": null}])", 1, 8,
       "the value of \"a\" is null; each value must be a string or an integer (leave the key "
       "out to keep the field as it is)"},
  };
  for (const BadCase& c : cases) ExpectRefused(c);
}

TEST(JsonRows, NamesTheLineAndColumnOfEverySyntaxError) {
  // Where the position points depends on the fault. A wrong character is named itself, as the 1 of
  // 01 at column 9; an unclosed string or key is named at its opening quote; a missing bracket is
  // named one past the last character, so [{"a": 12 gives column 10. In a surrogate pair whose
  // second escape is malformed, that second escape is named, at column 15. The cut-off text ending
  // in 1.0 is refused for its value, not for the missing brace.
  const BadCase cases[] = {
      {"x", 1, 1, "expected the '[' that begins the array, found 'x'"},
      {"[}", 1, 2, "expected an object or ']', found '}'"},
      {R"([{"a" 1}])", 1, 7, "expected ':' after the key, found '1'"},
      {R"([{a: 1}])", 1, 3, "expected a key in double quotes or '}', found 'a'"},
      {R"([{"a": 1,}])", 1, 10, "expected a key in double quotes after the comma, found '}'"},
      {R"([{"a": 1},])", 1, 11, "expected an object after the comma, found ']'"},
      {R"([{"a": 1} {"b": 2}])", 1, 11, "expected ',' or ']' after an object, found '{'"},
      {R"([{"a": 1 "b": 2}])", 1, 10, "expected ',' or '}' after a value, found '\"'"},
      {R"([{"a": Y}])", 1, 8, "expected a value, found 'Y'; a text must be in double quotes"},
      {R"([{"a": ,}])", 1, 8, "expected a value, found ','"},
      {R"([{"a": tru}])", 1, 8, "a bare word is not a value; a text must be in double quotes"},
      {"[] x", 1, 4, "the array has ended, but 'x' follows it"},
      {"[]]", 1, 3, "the array has ended, but ']' follows it"},
      {R"([{"a": 01}])", 1, 9, "a number must not begin with 0 followed by more digits"},
      {R"([{"a": -}])", 1, 9, "a minus sign must be followed by a digit"},
      {R"([{"a": -)", 1, 9, "a minus sign must be followed by a digit"},
      {R"([{"a": 1.}])", 1, 10, "a decimal point must be followed by a digit"},
      {R"([{"a": 1e}])", 1, 10, "the exponent of a number must have digits"},
      {R"([{"a": 1e+)", 1, 11, "the exponent of a number must have digits"},
      {R"([{"a": +1}])", 1, 8, "expected a value, found '+'"},
      {R"([{"a": "x\q"}])", 1, 10,
       "a backslash followed by 'q' is not an escape; a backslash itself is written \\\\"},
      {R"([{"a": "\u12G4"}])", 1, 9, "\\u must be followed by four hexadecimal digits"},
      {R"([{"a": "\u12"}])", 1, 9, "\\u must be followed by four hexadecimal digits"},
      {R"([{"a": "\uD834"}])", 1, 9,
       "\\uD834 is the first half of a surrogate pair, but no second half \\uDC00 to \\uDFFF "
       "follows it"},
      {R"([{"a": "\uD834\u0041"}])", 1, 9,
       "\\uD834 is the first half of a surrogate pair, but no second half \\uDC00 to \\uDFFF "
       "follows it"},
      {R"([{"a": "\uD834\uZ"}])", 1, 15, "\\u must be followed by four hexadecimal digits"},
      {R"([{"a": "\uDD1E"}])", 1, 9,
       "\\uDD1E is the second half of a surrogate pair, and its first half is missing"},
      {R"([{"a": nul)", 1, 8, "a bare word is not a value; a text must be in double quotes"},
      {R"([{"a": 1.0)", 1, 8,
       "the value of \"a\" is 1.0, which is not an integer; each value must be a string or an "
       "integer"},
      {"[{\"a\": \"line\nbreak\"}]", 1, 13,
       "a line ends inside a string; is its closing quote missing?"},
      {"[{\"a\": \"tab\there\"}]", 1, 12,
       "the control character 0x09 inside a string must be written as an escape, \\u0009"},
      {R"([{"a": "open)", 1, 8,
       "the string that begins here is never closed; its closing quote is missing"},
      {R"([{"a)", 1, 3, "the key that begins here is never closed; its closing quote is missing"},
      {R"([{"a": 12)", 1, 10, "the file ends inside an object; a '}' is missing"},
      {R"([{"a": 1)", 1, 9, "the file ends inside an object; a '}' is missing"},
      {R"([{"a": 1})", 1, 10, "the file ends inside the array; a ']' is missing"},
      {"[", 1, 2, "the file ends inside the array; a ']' is missing"},
      {"[{\"a\": \"\xFF\"}]", 1, 9, "byte 0xFF is not UTF-8 text; the file must be saved as UTF-8"},
      {"[{\"\xE5\x90\x8D\": x}]", 1, 8,
       "expected a value, found 'x'; a text must be in double quotes"},
      {"[{\"a\": \"x\xC3", 1, 10, "byte 0xC3 is not UTF-8 text; the file must be saved as UTF-8"},
      {"[\x01]", 1, 2, "expected an object or ']', found the control character 0x01"},
      {"[\xC3\xA9]", 1, 2, "expected an object or ']', found a non-ASCII character"},
      {"[\n  {\"a\": 1},\n  {\"a\": 1 \"b\": 2}\n]", 3, 11,
       "expected ',' or '}' after a value, found '\"'"},
  };
  for (const BadCase& c : cases) ExpectRefused(c);
}

TEST(JsonRows, EveryMemberKnowsWhereItStands) {
  // The key on the third line is one character of two bytes, which makes byte and character counts
  // differ: its value begins at offset 25, the ninth byte of the line but column 8.
  const std::string_view text = "[\n {\"Number\": 3,\n  \"\xC3\xA9\": \"x\"}, {}]";
  const auto read = ReadJsonText(text);
  ASSERT_FALSE(read.error) << read.error->Describe();
  // The indexing below needs both rows. In these kept rows the names and values are emptied, so
  // only numbers, offsets and the isNumber flags may be looked at.
  ASSERT_EQ(read.full.size(), 2u);
  const JsonRow& row = read.full[0];
  EXPECT_EQ(row.number, 1);
  EXPECT_EQ(read.full[1].number, 2);
  TextPositions positions(text);
  // The offset of a row is that of its opening brace; the offsets of a quoted name and of a string
  // value are those of their opening quotes.
  EXPECT_EQ(positions.At(row.offset), (TextPosition{3, 2, 2}));
  EXPECT_EQ(positions.At(row.members[0].nameOffset), (TextPosition{4, 2, 3}));
  EXPECT_EQ(positions.At(row.members[0].offset), (TextPosition{14, 2, 13}));
  EXPECT_EQ(positions.At(row.members[1].nameOffset), (TextPosition{19, 3, 3}));
  EXPECT_EQ(positions.At(row.members[1].offset), (TextPosition{25, 3, 8}));
  // Asked again out of order, and after a byte order mark.
  EXPECT_EQ(positions.At(row.offset), (TextPosition{3, 2, 2}));
  TextPositions marked("\xEF\xBB\xBF[\n {}]");
  EXPECT_EQ(marked.At(3), (TextPosition{3, 1, 1}));
  EXPECT_EQ(marked.At(6), (TextPosition{6, 2, 2}));
}

}  // namespace
}  // namespace quorbis
