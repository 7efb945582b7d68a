/*
 * Runs the fields command and checks its listing against the ForumFields table, first as text and
 * then as JSON. The text is walked once from top to bottom, so the order of the fields counts as
 * much as their presence. A few entries are then compared word for word, and the JSON objects are
 * counted against the table's size.
 */
#include <gtest/gtest.h>

#include <string>

#include "record/item_table.h"
#include "tool_fixture.h"

namespace quorbis::testing {
namespace {

class FieldsTest : public ToolTest {};

// Every field, in record order, with what the field table and the item
// table say of it; no board is needed.
TEST_F(FieldsTest, ListsEveryFieldFromTheFieldAndItemTables) {
  const ToolRun run = Run({"fields"});
  EXPECT_EQ(run.status, 2);  // fields takes no --board
  const ToolRun list = Run({"fields"}, false);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
  // Zero marks the first field, whose name must open the output. Later names are looked for after
  // a line feed, from the previous name's line on, so a field listed out of order is not found.
  // The blank after the name keeps a longer name with the same start from matching.
  size_t at = 0;
  for (const ForumField& field : ForumFields) {
    const size_t found = list.out.find("\n" + std::string(field.name) + " ", at);
    ASSERT_TRUE(at == 0 ? list.out.starts_with(std::string(field.name) + " ")
                        : found != std::string::npos)
        << field.name;
    if (at != 0)
      at = found + 1;
    else
      at = 1;
  }
  for (const std::string_view line :
       {"MaxMessageLines       integer  0 to 800\n    Levels G \"Max Message Lines\"; set yes, "
        "import yes\n",
        "ForumName             text     up to 20 characters\n    the list's name column; set no, "
        "import no\n",
        "MessageFileName       text     up to 8 characters\n    Gen directory B \"Message File "
        "Name\"; set one forum at a time, import yes\n",
        "SubscriptionDate      date     a date MM/DD/YY, as 01/15/93\n"}) {
    EXPECT_NE(list.out.find(line), std::string::npos) << line;
  }

  const ToolRun json = Run({"fields", "--json"}, false);
  EXPECT_EQ(json.status, 0);
  EXPECT_TRUE(
      json.out.starts_with("[\n  {\n    \"name\": \"ForumName\",\n    \"kind\": \"text\",\n"
                           "    \"width\": 20,\n"))
      << json.out;
  EXPECT_NE(
      json.out.find("    \"name\": \"AllowHandles\",\n    \"kind\": \"flag\",\n    \"width\": "
                    "1,\n    \"values\": \"Y or N\",\n    \"display\": \"Flags\",\n    "
                    "\"item\": \"D\",\n    \"label\": \"Allow Handles\",\n    \"set\": "
                    "\"yes\",\n    \"import\": \"yes\"\n"),
      std::string::npos)
      << json.out;
  // Counts the quoted key, stepping one past each hit; equality with the table's size means no
  // field is left out or listed twice.
  size_t objects = 0;
  for (size_t i = json.out.find("\"name\""); i != std::string::npos;
       i = json.out.find("\"name\"", i + 1)) {
    ++objects;
  }
  EXPECT_EQ(objects, std::size(ForumFields));
}

}  // namespace
}  // namespace quorbis::testing
