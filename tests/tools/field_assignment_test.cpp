/*
 * Checks how one FIELD=VALUE argument becomes a field index and a value, and how a whole list is
 * parsed with its faults collected. Accepted and refused arguments are matched against a small
 * fixed table of names, and the refusals are compared word for word because they are what the user
 * reads.
 */
#include "tools/commands/field_assignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbis {
namespace {

// Results name a field by its index in this table, so the order counts: AutoReJoin is 3 and
// MaxMessageLines is 4. Reordering it changes the expected numbers below.
constexpr std::string_view Names[] = {"ForumName", "ForumDirPath", "KeepUploadsPrivate",
                                      "AutoReJoin", "MaxMessageLines"};

// Blanks around the name and the value are dropped, as import drops them;
// those inside the value are kept.
TEST(ParseAssignment, MatchesTheFieldWithoutRegardToCaseOrBlanksAround) {
  // Each case holds the argument, the expected index and the expected value. The first "=" splits
  // the argument, so "ForumName=a=b" gives the value "a=b". An empty value is accepted.
  const std::tuple<std::string_view, size_t, std::string_view> cases[] = {
      {"AutoReJoin=Y", 3, "Y"},
      {"autorejoin=y", 3, "y"},
      {"MAXMESSAGELINES=400", 4, "400"},
      {"ForumDirPath=C:\\ORV\\MSGS", 1, "C:\\ORV\\MSGS"},
      {"ForumName=a=b", 0, "a=b"},
      {"ForumName= two  words ", 0, "two  words"},
      {" AutoReJoin = Y ", 3, "Y"},
      {"KeepUploadsPrivate=", 2, ""},
      {"ForumName=caf\xC3\xA9", 0, "caf\xC3\xA9"},
  };
  for (const auto& [argument, field, value] : cases) {
    const auto parsed = ParseAssignment(argument, Names);
    // ASSERT ends the test here on a refusal, so that the lines below do not read a result that is
    // not there.
    ASSERT_TRUE(parsed) << argument << ": " << parsed.error().what;
    EXPECT_EQ(parsed->field, field) << argument;
    EXPECT_EQ(parsed->value, value) << argument;
  }
}

TEST(ParseAssignment, RefusesInPlainSentences) {
  // A near miss gets a suggestion, while "Colour" resembles nothing in the table and gets none.
  // Names are quoted back without the blanks around them and with control characters escaped. Byte
  // positions count from 1 within the value: in "ab\xC3" the unfinished character starts at byte
  // 3.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"AutoReJoin", "\"AutoReJoin\" is not an assignment; write FIELD=VALUE"},
      {"", "\"\" is not an assignment; write FIELD=VALUE"},
      {"=Y", "\"=Y\" names no field; write FIELD=VALUE"},
      {"AutoReJoinX=Y", "there is no field named \"AutoReJoinX\"; did you mean AutoReJoin?"},
      {"MaxMsgLines=400", "there is no field named \"MaxMsgLines\"; did you mean MaxMessageLines?"},
      {" Colour =red", "there is no field named \"Colour\""},
      {"Number=5", "there is no field named \"Number\""},
      {"Auto\x1B[2JReJoin=Y", "there is no field named \"Auto\\u001B[2JReJoin\""},
      {"AutoReJoin=\xFF", "the value given for AutoReJoin is not UTF-8 text (at its byte 1)"},
      {"ForumName=ab\xC3", "the value given for ForumName is not UTF-8 text (at its byte 3)"},
  };
  for (const auto& [argument, message] : cases) {
    const auto parsed = ParseAssignment(argument, Names);
    EXPECT_FALSE(parsed) << argument;
    EXPECT_EQ(parsed.error().what, message);
  }
}

TEST(ParseAssignments, ListsEveryFaultIncludingAFieldGivenTwice) {
  // One argument without "=", and one field given twice in different case. Neither stops the
  // parsing, so the last argument is still taken.
  const std::vector<std::string_view> arguments = {"AutoReJoin=Y", "x", "autorejoin=N",
                                                   "MaxMessageLines=400"};
  const Assignments result = ParseAssignments(arguments, Names);
  ASSERT_EQ(result.assignments.size(), 2u);
  // The first value given for a field stays: Y is kept and the later N is only reported.
  EXPECT_EQ(result.assignments[0].field, 3u);
  EXPECT_EQ(result.assignments[0].value, "Y");
  EXPECT_EQ(result.assignments[1].field, 4u);
  // The repeated field is reported by its name in the table, not as "autorejoin" the way it was
  // typed.
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{"\"x\" is not an assignment; write FIELD=VALUE",
                                      "AutoReJoin is given more than once"}));
}

}  // namespace
}  // namespace quorbis
