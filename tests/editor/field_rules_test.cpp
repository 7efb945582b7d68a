/*
 * Changes one field of one forum through ApplyFieldChange and compares the whole working file with
 * its earlier bytes, so a stray write shows wherever it lands. The display number in the session
 * and the item letter together choose the field. Each test builds its board first, since the
 * session and the file come from it, and then makes the call. A table covers accepted and refused
 * values; separate tests cover missing directories, a record past the end, a closed file and how
 * long ChangedFlag lasts.
 */
#include "editor/field_rules.h"

#include <functional>

#include "editor_fixture.h"
#include "support/fatal_error.h"

namespace quorbis::testing {
namespace {

using Setup = std::function<void(RecordBuilder&)>;

// An empty expected string stands for no write. That is unambiguous because even a flag or a
// number takes two bytes.
struct RuleCase {
  const char* what;
  int16_t display;
  char item;
  std::string value;
  Setup stored;          // how forum 2 holds the field before the change
  std::string expected;  // the field's bytes afterwards; empty: nothing written
};

void Default(RecordBuilder&) {}

// Both paths must stand above RuleCases: initialisation within one file runs from top to bottom,
// and the table copies them while it is being built.
const std::string MsgsPath = "C:\\ORV\\MSGS";
const std::string FilesPath = "C:\\ORV\\FILES";

// Literals holding a NUL carry an explicit length, because std::string would otherwise stop at
// that NUL and drop it. The stored value matters as much as the new one: 0 over 5 is written as
// two zero bytes, while 0 over the default 0 writes nothing.
const RuleCase RuleCases[] = {
    // One change of each kind in each display.
    {"flag Y", 0, 'A', "Y", Default, std::string("Y\0", 2)},
    {"flag after the date", 0, 'G', "Y", Default, std::string("Y\0", 2)},
    {"flag after the reserved bytes", 0, 'P', "Y", Default, std::string("Y\0", 2)},
    {"flag N over Y", 0, 'C', "N", [](RecordBuilder& r) { r.Flag("AutoReJoin", 'Y'); },
     std::string("N\0", 2)},
    {"level", 1, 'B', "5", Default, Uint16Bytes(5)},
    {"max lines at the bound", 1, 'G', "800", Default, Uint16Bytes(800)},
    {"blanks inside a number", 1, 'C', "1 2", Default, Uint16Bytes(12)},
    {"half rounds to even, down", 1, 'F', "2.5", Default, Uint16Bytes(2)},
    {"half rounds to even, up", 1, 'E', "3.5", Default, Uint16Bytes(4)},
    {"0 over 5", 1, 'D', "0", [](RecordBuilder& r) { r.Integer("LevelPrivateUploads", 5); },
     Uint16Bytes(0)},
    {"additional time", 2, 'A', "99", Default, Uint16Bytes(99)},
    {"time factor", 2, 'E', "9", Default, Uint16Bytes(9)},
    {"assistant sysop level", 2, 'G', "999", Default, Uint16Bytes(999)},
    {"forum path", 3, 'A', MsgsPath, Default, TextFieldBytes(MsgsPath, 30)},
    {"quote character", 3, 'B', ">", [](RecordBuilder& r) { r.Text("QuoteCharacter", ">>>"); },
     TextFieldBytes(">", 3)},
    {"gen path", 4, 'A', FilesPath, Default, TextFieldBytes(FilesPath, 30)},
    {"message file name", 4, 'B', "MAIN", Default, TextFieldBytes("MAIN", 8)},
    {"upload path", 5, 'A', MsgsPath, Default, TextFieldBytes(MsgsPath, 30)},
    {"subscription date", 5, 'B', "12/31/95", Default, TextFieldBytes("12/31/95", 8)},
    // A stored text that only looks the same is rewritten.
    {"NUL-padded text", 4, 'B', "MAIN",
     [](RecordBuilder& r) { r.Raw(137, std::string("MAIN\0\0\0\0\0", 9)); },
     TextFieldBytes("MAIN", 8)},
    {"text followed by other bytes", 3, 'B', ">",
     [](RecordBuilder& r) { r.Raw(178, std::string(">\0x\0", 4)); }, TextFieldBytes(">", 3)},
    {"lower-case path", 3, 'A', MsgsPath,
     [](RecordBuilder& r) { r.Text("ForumDirPath", "c:\\orv\\msgs"); },
     TextFieldBytes(MsgsPath, 30)},
    // Paths are written as typed: the board's drive's root, slashes, drive roots.
    {"path from the drive's root", 3, 'A', "\\ORV\\MSGS", Default,
     TextFieldBytes("\\ORV\\MSGS", 30)},
    {"path in slashes", 4, 'A', "C:/ORV/FILES", Default, TextFieldBytes("C:/ORV/FILES", 30)},
    {"drive root", 5, 'A', "C:\\", Default, TextFieldBytes("C:\\", 30)},
    {"drive alone", 5, 'A', "C:", Default, TextFieldBytes("C:", 30)},

    // Refused or unchanged: nothing written, nothing shown.
    {"flag X", 0, 'A', "X", Default, ""},
    {"flag in lower case", 0, 'A', "y", Default, ""},
    {"flag of two letters", 0, 'A', "YN", Default, ""},
    {"N over N", 0, 'B', "N", Default, ""},
    {"Y over Y", 0, 'B', "Y", [](RecordBuilder& r) { r.Flag("KeepUploadsInForum", 'Y'); }, ""},
    {"max lines beyond the bound", 1, 'G', "900", Default, ""},
    {"max lines just beyond", 1, 'G', "801", Default, ""},
    {"level beyond 999", 1, 'B', "1000", Default, ""},
    {"negative level", 1, 'B', "-1", Default, ""},
    {"not a 16-bit number", 1, 'B', "65536", Default, ""},
    {"far beyond 16 bits", 1, 'B', "1e30", Default, ""},
    {"0 over 0", 1, 'B', "0", Default, ""},
    {"time factor 10", 2, 'E', "10", Default, ""},
    {"same text", 4, 'B', "MAIN", [](RecordBuilder& r) { r.Text("MessageFileName", "MAIN"); }, ""},
    {"same path", 3, 'A', MsgsPath, [](RecordBuilder& r) { r.Text("ForumDirPath", MsgsPath); }, ""},
    {"O names no field", 0, 'O', "Y", Default, ""},
    {"A names no field in 1", 1, 'A', "5", Default, ""},
    {"H beyond G", 1, 'H', "5", Default, ""},
    {"C beyond B", 3, 'C', ">", Default, ""},
};

// googletest finds this by argument-dependent lookup, so it must stay in RuleCase's namespace;
// failures then show the description instead of the object's bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class FieldRulesTest : public EditorTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(FieldRulesTest, WritesOnlyTheFieldAndOnlyWhenItChanges) {
  const RuleCase& c = GetParam();
  // Forum 2 lies between two others, so a write one record too early or too late is caught inside
  // the file.
  std::vector<RecordBuilder> records{RecordBuilder(1), RecordBuilder(2), RecordBuilder(3)};
  c.stored(records[1]);
  MakeBoard(records, 3);
  session().FieldDisplay = c.display;

  ApplyFieldChange(session(), c.item, c.value, 2);

  if (c.expected.empty()) {
    EXPECT_EQ(Bytes(), original());
    EXPECT_FALSE(session().ChangedFlag);
  } else {
    // The table supplies the place and size to expect. MAIN in a text field of width 8 takes 9
    // bytes: four letters, four blanks and a closing NUL.
    const ForumField* field = FindField(c.display, c.item);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(c.expected.size(), static_cast<size_t>(field->size));
    EXPECT_EQ(Bytes(), OriginalWith(2, field->offset, c.expected));
    EXPECT_TRUE(session().ChangedFlag);
  }
  EXPECT_EQ(Row(21), "");
  EXPECT_EQ(terminal_.keysWaited(), 0);
}

// Test names must be unique within a suite, so two descriptions must still differ once CaseName
// has dropped their blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, FieldRulesTest, ::testing::ValuesIn(RuleCases),
                         [](const auto& test) { return CaseName(test.param.what); });

TEST_F(EditorTest, MissingDirectoryIsReportedAndNothingWritten) {
  struct PathCase {
    int16_t display;
    std::string stored;
    std::string value;
  };
  // The directory test comes before the comparison: a missing directory is
  // reported even when it is what the field already holds. A path is tested
  // as typed: a doubled or trailing separator names nothing, and a leading
  // separator is the root of the board's drive C:, not the host's.
  const PathCase cases[] = {
      {3, "", "C:\\ORV\\GONE"},
      {4, "", "C:\\ORV\\GONE"},
      {5, "C:\\ORV\\GONE", "C:\\ORV\\GONE"},
      {3, "", MsgsPath + "\\"},
      {3, MsgsPath + "\\", MsgsPath + "\\"},
      {4, "", "C:\\ORV\\\\FILES"},
      {5, "", "C:/ORV//MSGS"},
      {3, "", "\\\\ORV\\MSGS"},
      {4, "", "\\ETC"},
      {5, "", "/PROC"},
      {3, "", "D:\\"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<RecordBuilder> records{RecordBuilder(1)};
    const ForumField* field = FindField(c.display, 'A');
    records[0].Text(field->name, c.stored);
    MakeBoard(records, 1);
    session().FieldDisplay = c.display;
    // The report ends by waiting for a key; with none queued, the memory terminal would throw
    // ScriptExhausted.
    terminal_.Type("x");
    const int waited = terminal_.keysWaited();

    ApplyFieldChange(session(), 'A', c.value, 1);

    ExpectRow(21, {{"Subdirectory Does Not Exist.", 13}});
    EXPECT_EQ(Row(22), "Press [Any Key] To Continue");
    EXPECT_EQ(Row(23), "");
    EXPECT_EQ(terminal_.keysWaited(), waited + 1);
    EXPECT_EQ(Bytes(), original());
    EXPECT_FALSE(session().ChangedFlag);
  }
}

TEST_F(EditorTest, RecordPastTheEndReadsAsNulAndAWriteExtendsTheFile) {
  // The board counts four forums but the file holds two records, so forum 4 lies wholly beyond its
  // end.
  MakeBoard({RecordBuilder(1), RecordBuilder(2)}, 4);

  // A stored 0 read from beyond the end equals the new 0: nothing written.
  session().FieldDisplay = 1;
  ApplyFieldChange(session(), 'B', "0", 4);
  EXPECT_EQ(Bytes(), original());
  EXPECT_FALSE(session().ChangedFlag);

  session().FieldDisplay = 0;
  // NUL bytes are not the letter N, so this counts as a change, although N over a default record
  // does not.
  ApplyFieldChange(session(), 'A', "N", 4);
  // The write goes straight to the flag in record 4. The gap before it reads as NUL, and the file
  // ends with the flag's second byte, not with a full record.
  const int64_t at = RecordOffset(4) + FindField(0, 'A')->offset;
  std::string expected = original();
  expected.resize(static_cast<size_t>(at), '\0');
  expected += std::string("N\0", 2);
  EXPECT_EQ(Bytes(), expected);
  EXPECT_TRUE(session().ChangedFlag);
}

TEST_F(EditorTest, RefusedFileAccessIsARunTimeFailure) {
  MakeBoard(1);
  // Y differs from the default flag, so the call cannot succeed without the file. The exception
  // must leave ChangedFlag clear, as nothing was written.
  session().workFile.Close();
  EXPECT_THROW(ApplyFieldChange(session(), 'A', "Y", 1), FatalError);
  EXPECT_FALSE(session().ChangedFlag);
}

TEST_F(EditorTest, ChangedFlagStaysSetAfterLaterNoChange) {
  MakeBoard(1);
  ApplyFieldChange(session(), 'A', "Y", 1);
  // This repeat finds Y already stored, and the X after it is refused; neither may clear the flag
  // set by the first call.
  ApplyFieldChange(session(), 'A', "Y", 1);
  ApplyFieldChange(session(), 'A', "X", 1);
  EXPECT_TRUE(session().ChangedFlag);
  // The offset is a literal rather than a FindField result, so this also pins where the flag lies
  // in the record.
  EXPECT_EQ(Bytes(), OriginalWith(1, 114, std::string("Y\0", 2)));
}

}  // namespace
}  // namespace quorbis::testing
