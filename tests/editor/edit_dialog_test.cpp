/*
 * Drives EditForum with scripted keys and compares the board's bytes, the session's ChangedFlag
 * and the dialog's screen rows with what is expected. A run goes from the item prompt to the value
 * prompt, then to a check and a write, and may end early at any of these. Tests build the board
 * first, then set the field display, any selection marks and the keys, and call EditForum last,
 * since the dialog reads its whole script during that one call. An empty last argument gives a
 * single edit, and a list such as "3-5" gives a mass edit.
 */
#include "editor/edit_dialog.h"

#include "editor_fixture.h"

namespace quorbis::testing {
namespace {

// One-character strings, so that a key code can be joined into a script with +.
const std::string R(1, RightKey);
const std::string D(1, DelKey);
const std::string Name2 = "Forum 2             ";  // 20 characters, as the list holds it

// Shared base of the plain and the table-driven tests. Forum 2 of three has a neighbour on each
// side, so a write to the wrong record shows up in the byte comparison.
class DialogTest : public EditorTest {
 protected:
  // A single edit of forum 2 of three.
  void EditSecond() { EditForum(session(), 2, Name2, ""); }
};

// --- Single edits that write ----------------------------------------------------

struct WriteCase {
  const char* what;
  int16_t display;
  std::string keys;
  std::string header;  // row 21
  std::string prompt;  // row 23 as left: the value prompt and the value
  // Counted from the start of the forum's record, not of the file.
  int offset;
  // The whole stored field rather than just the typed characters. Flags are written as two bytes,
  // 'Y' and NUL, and need an explicit string length so that the NUL is kept.
  std::string bytes;
};

// The prompt column shows the field as typed, while the bytes show what was made of it. "1",
// Right, "2" leaves "1 2" on screen but stores 12, and a leading blank before ">" stays visible
// but is not stored. Keys outside a field's mask leave no trace: "-5" becomes 5, and "1a2/31/95"
// becomes 12/31/95.
const WriteCase WriteCases[] = {
    {"flag in lower case", 0, "b\ry\r", "Editing Forum #2 - Forum 2 - Keep Uploads In Forum",
     "Set Flag To [Y] or [N], [Enter] = No Change : Y", 116, std::string("Y\0", 2)},
    {"flag ended with Esc", 0, "p\x1by\x1b", "Editing Forum #2 - Forum 2 - Main Board Files",
     "Set Flag To [Y] or [N], [Enter] = No Change : Y", 199, std::string("Y\0", 2)},
    {"max lines", 1, "g\r800\r", "Editing Forum #2 - Forum 2 - Max Message Lines",
     "Enter Lines [0-800], [Enter] = No Change : 800", 174, Uint16Bytes(800)},
    {"blank between digits", 1, "b\r1" + R + "2\r",
     "Editing Forum #2 - Forum 2 - Level To Join Forum",
     "Enter Level [0-999], [Enter] = No Change : 1 2", 164, Uint16Bytes(12)},
    {"time factor", 2, "e\r9\r", "Editing Forum #2 - Forum 2 - Extend Time By Factor",
     "Enter Time Factor [0-9], [Enter] = No Change : 9", 176, Uint16Bytes(9)},
    {"additional time", 2, "a\r42\r", "Editing Forum #2 - Forum 2 - Additional Time",
     "Enter Additional Time [0-99], [Enter] = No Change : 42", 207, Uint16Bytes(42)},
    {"forum path typed in lower case", 3, "a\rc:\\orv\\msgs\r",
     "Editing Forum #2 - Forum 2 - Forum Directory Path",
     "Enter Path [30 Chars], [Enter] = No Change : C:\\ORV\\MSGS", 21,
     TextFieldBytes("C:\\ORV\\MSGS", 30)},
    {"quote character", 3, "b\r>\r", "Editing Forum #2 - Forum 2 - Quote Character",
     "Enter Quote Character [3 Char Max], [Enter] = No Change : >", 178, TextFieldBytes(">", 3)},
    {"leading blank removed", 3, "b\r" + R + ">\r", "Editing Forum #2 - Forum 2 - Quote Character",
     "Enter Quote Character [3 Char Max], [Enter] = No Change :  >", 178, TextFieldBytes(">", 3)},
    {"gen path", 4, "a\rc:\\orv\\files\r", "Editing Forum #2 - Forum 2 - Gen Directory Path",
     "Enter Path [30 Chars], [Enter] = No Change : C:\\ORV\\FILES", 52,
     TextFieldBytes("C:\\ORV\\FILES", 30)},
    {"message file name", 4, "b\rmain\r", "Editing Forum #2 - Forum 2 - Message File Name",
     "Enter Message File Name [8 Chars], [Enter] = No Change : MAIN", 137,
     TextFieldBytes("MAIN", 8)},
    {"upload path", 5, "a\rc:\\orv\\msgs\r", "Editing Forum #2 - Forum 2 - Upload Directory Path",
     "Enter Path [30 Chars], [Enter] = No Change : C:\\ORV\\MSGS", 83,
     TextFieldBytes("C:\\ORV\\MSGS", 30)},
    {"subscription date", 5, "b\r12/31/95\r", "Editing Forum #2 - Forum 2 - Subscription Date",
     "Enter Subscription Date [mm/dd/yy], [Enter] = No Change : 12/31/95", 126,
     TextFieldBytes("12/31/95", 8)},
    // Each value field has its field's width and class mask.
    {"flag field one cell wide", 0, "a\ryn\r", "Editing Forum #2 - Forum 2 - Keep Uploads Private",
     "Set Flag To [Y] or [N], [Enter] = No Change : Y", 114, std::string("Y\0", 2)},
    {"sign refused in a level", 1, "b\r-5\r", "Editing Forum #2 - Forum 2 - Level To Join Forum",
     "Enter Level [0-999], [Enter] = No Change : 5", 164, Uint16Bytes(5)},
    {"digit refused in a path", 3, "a\rc:\\orv\\msgs9\r",
     "Editing Forum #2 - Forum 2 - Forum Directory Path",
     "Enter Path [30 Chars], [Enter] = No Change : C:\\ORV\\MSGS", 21,
     TextFieldBytes("C:\\ORV\\MSGS", 30)},
    {"digits in a file name", 4, "b\rmain2\r", "Editing Forum #2 - Forum 2 - Message File Name",
     "Enter Message File Name [8 Chars], [Enter] = No Change : MAIN2", 137,
     TextFieldBytes("MAIN2", 8)},
    {"letter refused in a date", 5, "b\r1a2/31/95\r",
     "Editing Forum #2 - Forum 2 - Subscription Date",
     "Enter Subscription Date [mm/dd/yy], [Enter] = No Change : 12/31/95", 126,
     TextFieldBytes("12/31/95", 8)},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriteCase. Failures then name the case instead of dumping the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

// DialogTest already brings in the test base class, so only the parameter interface is added. The
// leading :: is needed because plain testing would mean quorbis::testing here.
class DialogWriteTest : public DialogTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(DialogWriteTest, WritesTheChosenFieldOfTheForum) {
  const WriteCase& c = GetParam();
  MakeBoard(3);
  session().FieldDisplay = c.display;
  Keys(c.keys);

  EditSecond();

  // The complete contents are compared, so a stray change to another field or forum fails as well.
  EXPECT_EQ(Bytes(), OriginalWith(2, c.offset, c.bytes));
  EXPECT_TRUE(session().ChangedFlag);
  EXPECT_EQ(Row(21), c.header);
  EXPECT_EQ(Row(22), "");
  EXPECT_EQ(Row(23), c.prompt);
  // A leftover key would mean the dialog ended before it had used the whole script.
  EXPECT_EQ(terminal_.keysLeft(), 0u);
}

// Test names come from the description, and GoogleTest needs them to be unique, so no two cases
// may share one.
INSTANTIATE_TEST_SUITE_P(Cases, DialogWriteTest, ::testing::ValuesIn(WriteCases),
                         [](const auto& test) { return CaseName(test.param.what); });

// --- Dialogs that end without writing -------------------------------------------

struct NoWriteCase {
  const char* what;
  int16_t display;
  std::string keys;
  std::string lastPrompt;  // row 23 when the dialog has ended
};

// The last prompt tells how far each case got. Wrong letters, two letters and letters without a
// field stop at the item prompt. The others reach the value prompt and stop there because the
// value is blank, out of range (900 is above 800) or equal to what the forum already holds, as
// with N over N.
const NoWriteCase NoWriteCases[] = {
    {"Enter at the item prompt", 0, "\r", "Enter Flag To Edit [A-P], [Enter] = Abort :"},
    {"empty item entry", 0, D + "\r", "Enter Flag To Edit [A-P], [Enter] = Abort :"},
    {"digit refused as item", 2, "1\r", "Enter Item To Edit [A-G], [Enter] = Abort :"},
    {"H beyond G", 1, "h\r", "Enter Item To Edit [A-G], [Enter] = Abort : H"},
    {"two letters", 1, "bc\r", "Enter Item To Edit [A-G], [Enter] = Abort : BC"},
    {"C beyond B", 3, "c\r", "Enter Item To Edit [A-B], [Enter] = Abort : C"},
    {"O has no field", 0, "o\r", "Enter Flag To Edit [A-P], [Enter] = Abort : O"},
    {"A has no field in 1", 1, "a\r", "Enter Item To Edit [A-G], [Enter] = Abort : A"},
    {"blank value", 0, "a\r\r", "Set Flag To [Y] or [N], [Enter] = No Change :"},
    {"blank value ended with Esc", 3, "a\r\x1b", "Enter Path [30 Chars], [Enter] = No Change :"},
    {"flag X", 0, "a\rx\r", "Set Flag To [Y] or [N], [Enter] = No Change : X"},
    {"N over N", 0, "a\rn\r", "Set Flag To [Y] or [N], [Enter] = No Change : N"},
    {"900 lines", 1, "g\r900\r", "Enter Lines [0-800], [Enter] = No Change : 900"},
    {"0 over 0", 1, "b\r0\r", "Enter Level [0-999], [Enter] = No Change : 0"},
};

void PrintTo(const NoWriteCase& c, std::ostream* os) { *os << c.what; }

class DialogNoWriteTest : public DialogTest, public ::testing::WithParamInterface<NoWriteCase> {};

// The script is matched from both sides: asking for one key too many throws, and one too few
// leaves a key behind. A message that waited for a key would therefore fail the test.
TEST_P(DialogNoWriteTest, EndsWithoutWritingOrAsking) {
  const NoWriteCase& c = GetParam();
  MakeBoard(3);
  session().FieldDisplay = c.display;
  Keys(c.keys);

  // Asking for one key more than the script holds would throw.
  EXPECT_NO_THROW(EditSecond());

  EXPECT_EQ(Bytes(), original());
  EXPECT_FALSE(session().ChangedFlag);
  EXPECT_EQ(Row(23), c.lastPrompt);
  EXPECT_EQ(terminal_.keysLeft(), 0u);
  // Row 24 stays empty, so nothing was reported below the prompt either.
  EXPECT_EQ(Row(24), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogNoWriteTest, ::testing::ValuesIn(NoWriteCases),
                         [](const auto& test) { return CaseName(test.param.what); });

// --- Screens --------------------------------------------------------------------

TEST_F(DialogTest, ItemPromptOfEachDisplay) {
  // Indexed by display number. The loop below runs to FieldDisplayCount, so a new display needs
  // its prompt added here in the same position.
  const char* const prompts[] = {
      "Enter Flag To Edit [A-P], [Enter] = Abort :", "Enter Item To Edit [A-G], [Enter] = Abort :",
      "Enter Item To Edit [A-G], [Enter] = Abort :", "Enter Item To Edit [A-B], [Enter] = Abort :",
      "Enter Item To Edit [A-B], [Enter] = Abort :", "Enter Item To Edit [A-B], [Enter] = Abort :"};
  // One board serves all passes, because Enter at the item prompt ends the dialog without writing.
  MakeBoard(3);
  for (int16_t display = 0; display < FieldDisplayCount; ++display) {
    SCOPED_TRACE(display);
    session().FieldDisplay = display;
    Keys("\r");
    EditSecond();
    EXPECT_EQ(Row(23), prompts[display]);
  }
}

TEST_F(DialogTest, SingleEditHeadersAndPromptColours) {
  MakeBoard(3);
  Keys("\r");
  EditSecond();
  // The name is printed as the list holds it, blanks and all, in light green.
  ExpectRow(21, {{"Editing Forum #", 11}, {"2", 12}, {" - ", 7}, {Name2, 10}});
  EXPECT_EQ(Row(22), "");
  ExpectRow(23, {{"Enter Flag To Edit [", 14},
                 {"A", 12},
                 {"-", 14},
                 {"P", 12},
                 {"], [", 14},
                 {"Enter", 12},
                 {"] = Abort : ", 14},
                 {"  ", 15}});

  // Once an item is chosen the header is drawn again with the name cut to "Forum 2", without the
  // padding checked above, and with the field's title added.
  Keys("b\ry\r");
  EditSecond();
  ExpectRow(21, {{"Editing Forum #", 11},
                 {"2", 12},
                 {" - ", 7},
                 {"Forum 2", 10},
                 {" - ", 7},
                 {"Keep Uploads In Forum", 15}});
  EXPECT_EQ(Row(22), "");
  ExpectRow(23, {{"Set Flag To [", 14},
                 {"Y", 12},
                 {"] or [", 14},
                 {"N", 12},
                 {"], [", 14},
                 {"Enter", 12},
                 {"] = No Change : ", 14},
                 {"Y", 15}});
  // The screen's cursor is left on the value field, row 23.
  EXPECT_EQ(screen().row(), 23);
}

TEST_F(DialogTest, MassEditHeadersInCyanScheme) {
  MakeBoard(6);
  session().FieldDisplay = 3;
  Keys("\r");
  // The list text appears in the header as given, with the digits in another colour than the dash
  // and brackets. The forum number and name passed before it do not show.
  EditForum(session(), 1, "", "3-5");
  ExpectRow(21, {{"Editing Forums ", 11},
                 {":", 7},
                 {" ", 14},
                 {"[", 11},
                 {"3", 12},
                 {"-", 11},
                 {"5", 12},
                 {"]", 11}});
  EXPECT_EQ(Row(23), "Enter Item To Edit [A-B], [Enter] = Abort :");

  // A blank value ends the dialog after both headers have been drawn, so the colours can be
  // checked without setting any selection marks.
  Keys("b\r\r");
  EditForum(session(), 1, "", "3-5");
  ExpectRow(21, {{"Editing Forums ", 11},
                 {":", 7},
                 {" ", 14},
                 {"[", 11},
                 {"3", 12},
                 {"-", 11},
                 {"5", 12},
                 {"]", 11},
                 {" - ", 7},
                 {"Field ", 11},
                 {"B", 12},
                 {" - ", 7},
                 {"Quote Character", 15}});
  EXPECT_EQ(Row(23), "Enter Quote Character [3 Char Max], [Enter] = No Change :");
}

TEST_F(DialogTest, InputsUpperCaseAndIgnoreTab) {
  MakeBoard(3);
  Keys("b\t\ry\t\r");
  EditSecond();

  EXPECT_EQ(Bytes(), OriginalWith(2, 116, std::string("Y\0", 2)));
  // Tab is dropped without a bell in both the item field and the value field.
  EXPECT_EQ(terminal_.bells(), 0);
}

// --- Insert mode ----------------------------------------------------------------

TEST_F(DialogTest, InsertModeMakesTheItemTwoCharacters) {
  MakeBoard(3);
  console_.keyboard().SetShiftStates({.insert = true});
  // The item field starts out holding a blank. Inserting pushes that blank along, so the entry is
  // "B" plus a blank, which is two characters and no valid item. Had it been accepted, the value
  // prompt would have asked for a key the script lacks and thrown.
  Keys("b\r");
  EXPECT_NO_THROW(EditSecond());
  EXPECT_EQ(Row(23), "Enter Flag To Edit [A-P], [Enter] = Abort : B");
  EXPECT_EQ(Bytes(), original());
}

TEST_F(DialogTest, InsertModeRefusesTypingIntoTheFullValueField) {
  MakeBoard(3);
  console_.keyboard().SetShiftStates({.insert = true});
  // Deleting the item field's blank first lets the letter through; the value
  // field is full of blanks, so Y is refused and the value stays blank.
  Keys(D + "b\ry\r");
  EXPECT_NO_THROW(EditSecond());
  EXPECT_EQ(Row(21), "Editing Forum #2 - Forum 2 - Keep Uploads In Forum");
  EXPECT_EQ(Row(23), "Set Flag To [Y] or [N], [Enter] = No Change :");
  EXPECT_EQ(Bytes(), original());
  EXPECT_FALSE(session().ChangedFlag);
}

// --- Dates ----------------------------------------------------------------------

TEST_F(DialogTest, SubscriptionDatesAreCheckedBeforeWriting) {
  struct DateCase {
    const char* typed;
    bool valid;
  };
  // An entry needs eight characters with slashes in the third and sixth places: "1/31/95" is too
  // short, and "12/3/195" has its second slash one place early. The day must exist too, so 02/29
  // passes for 96 but not for 95's 02/30, nor for year 00, which does not count as a leap year.
  const DateCase cases[] = {{"12/31/95", true},  {"02/29/96", true},  {"1/31/95", false},
                            {"02/30/95", false}, {"02/29/00", false}, {"13/01/95", false},
                            {"12-31-95", false}, {"12/3/195", false}};
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new board for each date, since a valid one before it has changed the bytes and set
    // ChangedFlag, and the invalid cases expect both untouched.
    MakeBoard(3);
    session().FieldDisplay = 5;
    Keys(std::string("b\r") + c.typed + "\r");
    // Only a refused date shows a message and waits. The key count below proves that the wait
    // happened, and that a valid date does not cause one.
    if (!c.valid) Keys("x");  // the any-key wait

    EditSecond();

    EXPECT_EQ(terminal_.keysLeft(), 0u);
    if (c.valid) {
      EXPECT_EQ(Bytes(), OriginalWith(2, 126, TextFieldBytes(c.typed, 8)));
      EXPECT_EQ(Row(21), "Editing Forum #2 - Forum 2 - Subscription Date");
    } else {
      EXPECT_EQ(Bytes(), original());
      EXPECT_FALSE(session().ChangedFlag);
      ExpectRow(21, {{"Date Is Invalid...", 13}});
      EXPECT_EQ(Row(22), "Press [Any Key] To Continue");
      EXPECT_EQ(Row(23), "");
    }
  }
}

// --- Mass edits -----------------------------------------------------------------

TEST_F(DialogTest, MassEditWritesMarkedForumsThatDiffer) {
  std::vector<RecordBuilder> records;
  for (int n = 1; n <= 4; ++n) records.emplace_back(n);
  // Index 1 is forum 2, which now holds Y before the edit, so only forums 1 and 3 have anything to
  // change.
  records[1].Flag("KeepUploadsPrivate", 'Y');
  MakeBoard(records, 4);
  // Marks are indexed by forum number and slot 0 belongs to no forum. Forum 4 is left unmarked and
  // must keep its bytes.
  session().SelectionMarks = {0, 1, 1, 1, 0};
  Keys("a\ry\r");

  EditForum(session(), 1, "", "1-3");

  std::string expected = OriginalWith(1, 114, std::string("Y\0", 2));
  // OriginalWith patches one forum, so the second is patched by hand at its record's offset plus
  // the field's. Replacing two bytes by two keeps everything behind them in place.
  expected.replace(static_cast<size_t>(RecordOffset(3) + 114), 2, std::string("Y\0", 2));
  EXPECT_EQ(Bytes(), expected);
  EXPECT_TRUE(session().ChangedFlag);
  EXPECT_EQ(Row(21), "Editing Forums : [1-3] - Field A - Keep Uploads Private");
}

TEST_F(DialogTest, MassEditOfAPathChecksTheDirectoryForEachForum) {
  MakeBoard(6);
  session().FieldDisplay = 4;
  session().SelectionMarks = {0, 0, 0, 1, 1, 1, 0};
  Keys("a\rc:\\orv\\gone\r");
  Keys("xyz");  // one key per marked forum
  Keys("q");    // left over

  EditForum(session(), 1, "", "3-5");

  // Forums 3, 4 and 5 each report the missing directory and take one key, so of "xyzq" just the q
  // remains. A single check for the whole list would leave three keys.
  EXPECT_EQ(terminal_.keysLeft(), 1u);
  ExpectRow(21, {{"Subdirectory Does Not Exist.", 13}});
  EXPECT_EQ(Bytes(), original());
  EXPECT_FALSE(session().ChangedFlag);
}

TEST_F(DialogTest, MassEditOfAnExistingPath) {
  MakeBoard(5);
  session().FieldDisplay = 4;
  // Slots 2 and 4 are set to match the list "2,4". Forum 3 lies between them and stays as it was,
  // so the list is not treated as a range.
  session().SelectionMarks = {0, 0, 1, 0, 1, 0};
  Keys("a\rc:\\orv\\files\r");

  EditForum(session(), 1, "", "2,4");

  const std::string path = TextFieldBytes("C:\\ORV\\FILES", 30);
  std::string expected = OriginalWith(2, 52, path);
  expected.replace(static_cast<size_t>(RecordOffset(4) + 52), path.size(), path);
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(DialogTest, MassEditOfMessageFileNamesIsRefused) {
  MakeBoard(3);
  session().FieldDisplay = 4;
  session().SelectionMarks = {0, 1, 1, 1};
  // The x answers the any-key wait. The refusal comes straight after the item is chosen, before
  // any value prompt, so no file name is scripted.
  Keys("b\rx");

  EXPECT_NO_THROW(EditForum(session(), 1, "", "1-3"));

  ExpectRow(21, {{"You Cannot Mass Edit Message File Names...", 13}});
  EXPECT_EQ(Row(22), "Press [Any Key] To Continue");
  EXPECT_EQ(Row(23), "");
  EXPECT_EQ(terminal_.keysLeft(), 0u);
  EXPECT_EQ(Bytes(), original());
}

TEST_F(DialogTest, MassEditStaysWithinTheMarks) {
  MakeBoard(3);
  // Forums 2 and 3 have no slot at all. The edit has to stop at the end of the marks rather than
  // at the forum count, and only forum 1 is written.
  session().SelectionMarks = {0, 1};  // sized for fewer forums than the count
  Keys("a\ry\r");
  EditForum(session(), 1, "", "1");
  EXPECT_EQ(Bytes(), OriginalWith(1, 114, std::string("Y\0", 2)));
}

}  // namespace
}  // namespace quorbis::testing
