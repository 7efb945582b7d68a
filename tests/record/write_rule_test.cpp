/*
 * Checks the rules that turn a value for a forum field into the field's stored bytes, or refuse it
 * with a sentence. Two tables of cases drive two entry points: EncodeValue gets values as the
 * dialog delivers them, while EncodeTypedText first trims, upper-cases and limits raw text. Both
 * tables run through ExpectRule, which compares accepted bytes exactly and sorts refusals by a
 * fragment of their sentence. FakeDirs answers for the file system and records what it was asked.
 * The remaining tests pin full sentences, date validity and which stored bytes count as a change.
 */
#include "record/write_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbis {
namespace {

using namespace std::string_view_literals;

// Why a value is refused, told by the sentence that refuses it.
enum class R {
  // Comes before the other checks: an empty text for DaysInSubscription gives this reason, not
  // Empty.
  NotChangeable,
  Empty,
  // Expected of typed text only. The dialog's values are cut instead: ABCDEFGHIJ becomes ABCDEFGH
  // in MessageFileName.
  TooLong,
  Untypable,
  NotYesNo,
  // The upper bound belongs to the field: 800 for MaxMessageLines, 9 for ExtendTimeFactor.
  OutOfRange,
  InvalidDate,
  NoSuchDirectory,
  Unknown,  // a sentence no rule words
};

R ReasonOf(std::string_view sentence) {
  // Fragments leave out the parts that vary, the quoted value and the limit, so one entry serves
  // each field. They must follow the wording of the rules: a reworded sentence falls through to
  // Unknown.
  const std::pair<std::string_view, R> wordings[] = {
      {"this field cannot be changed", R::NotChangeable},
      {"the value is empty", R::Empty},
      {" is longer than ", R::TooLong},
      {", which cannot be typed in this field", R::Untypable},
      {" is not Y or N", R::NotYesNo},
      {" is not a number from 0 to ", R::OutOfRange},
      {" is not a valid date (mm/dd/yy)", R::InvalidDate},
      {" does not exist", R::NoSuchDirectory},
  };
  for (const auto& [wording, reason] : wordings) {
    // The first fragment found wins, so no fragment should also occur in the sentence of a later
    // entry.
    if (sentence.find(wording) != std::string_view::npos) return reason;
  }
  // No case expects Unknown, so an unlisted sentence fails its case and the sentence itself is
  // printed.
  return R::Unknown;
}

// Two directories exist; every name the rule asks about is kept.
struct FakeDirs {
  std::vector<std::string> asked;
  DirExistsCheck check() {
    // The check holds a pointer to this object, so the FakeDirs must outlive every call of it. The
    // tests keep it in a local variable for that reason.
    return [this](std::string_view name) {
      // Copied into a string, because the view need not stay valid after the call.
      asked.emplace_back(name);
      // The comparison is case-sensitive, so c:\orv\files is accepted only because it is
      // upper-cased before the question is asked.
      return name == "C:\\ORV\\MSGS" || name == "C:\\ORV\\FILES";
    };
  }
};

struct RuleCase {
  const char* what;
  std::string_view field;
  std::string_view input;
  // Rows need the sv suffix: "Y\0"sv holds two bytes, while a plain literal would end at its first
  // NUL and lose the terminator.
  std::string_view bytes;  // the accepted bytes; empty when refused
  // Accepted rows leave the default, which is not read for them; a refused row has to name its
  // reason.
  R reason = R::NotChangeable;
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, so the
// caller's loop goes on with the next case.
void ExpectRule(const Result<std::string>& result, const RuleCase& c) {
  const ForumField& field = *FindFieldNamed(c.field);
  // Zero still counts as accepted: its expected value is two NUL bytes, which is not an empty
  // view.
  if (!c.bytes.empty()) {
    ASSERT_TRUE(result) << result.error().what;
    EXPECT_EQ(*result, c.bytes);
    // Holds the table row to the field's declared size too, so miscounted padding blanks show up
    // here.
    EXPECT_EQ(result->size(), static_cast<size_t>(field.size));
  } else {
    ASSERT_FALSE(result) << "accepted as " << *result;
    EXPECT_EQ(result.code(), 0) << "a refusal of the value, not a failure of the system";
    EXPECT_EQ(ReasonOf(result.error().what), c.reason) << result.error().what;
  }
}

// Values as the edit dialog delivers them: the rules the field update applies.
const RuleCase DialogCases[] = {
    {"flag Y", "KeepUploadsPrivate", "Y", "Y\0"sv},
    {"flag N", "MainBoardFiles", "N", "N\0"sv},
    {"flag X", "AllowHandles", "X", "", R::NotYesNo},
    {"flag in lower case", "AllowHandles", "y", "", R::NotYesNo},
    {"flag of two letters", "AllowHandles", "YN", "", R::NotYesNo},
    {"max lines at the bound", "MaxMessageLines", "800", "\x20\x03"sv},
    {"max lines beyond", "MaxMessageLines", "900", "", R::OutOfRange},
    {"max lines just beyond", "MaxMessageLines", "801", "", R::OutOfRange},
    {"blanks inside a number", "LevelPublicUploads", "1 2", "\x0C\x00"sv},
    {"half rounds to even, down", "LevelReadComments", "2.5", "\x02\x00"sv},
    {"half rounds to even, up", "LevelReadPrivateMail", "3.5", "\x04\x00"sv},
    {"zero", "LevelPrivateUploads", "0", "\x00\x00"sv},
    {"level beyond 999", "LevelToJoin", "1000", "", R::OutOfRange},
    {"negative level", "LevelToJoin", "-1", "", R::OutOfRange},
    {"not a 16-bit number", "LevelToJoin", "65536", "", R::OutOfRange},
    {"far beyond 16 bits", "LevelToJoin", "1e30", "", R::OutOfRange},
    {"time factor 9", "ExtendTimeFactor", "9", "\x09\x00"sv},
    {"time factor 10", "ExtendTimeFactor", "10", "", R::OutOfRange},
    {"path that exists", "ForumDirPath", "C:\\ORV\\MSGS", "C:\\ORV\\MSGS                   \0"sv},
    {"path whose directory is missing", "UploadDirPath", "C:\\ORV\\GONE", "", R::NoSuchDirectory},
    {"one quote character", "QuoteCharacter", "'", "'  \0"sv},
    {"message file name", "MessageFileName", "MAIN", "MAIN    \0"sv},
    {"text longer than the field is cut", "MessageFileName", "ABCDEFGHIJ", "ABCDEFGH\0"sv},
    {"valid date", "SubscriptionDate", "12/31/95", "12/31/95\0"sv},
    {"leap day", "SubscriptionDate", "02/29/96", "02/29/96\0"sv},
    {"no such day", "SubscriptionDate", "02/30/95", "", R::InvalidDate},
    {"date of the wrong shape", "SubscriptionDate", "1/31/95", "", R::InvalidDate},
    {"empty", "QuoteCharacter", "", "", R::Empty},
    {"the name", "ForumName", "NEW NAME", "", R::NotChangeable},
    {"unused flag", "DelExpMembers", "Y", "", R::NotChangeable},
    {"unused integer", "DaysInSubscription", "5", "", R::NotChangeable},
};

// Integers are stored low byte first: 800 is 0x0320 and gives 20 03. Blanks inside a number
// vanish, so "1 2" is 12, and halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
TEST(WriteRule, DialogValuesGiveTheFieldBytesOrTheReason) {
  for (const RuleCase& c : DialogCases) {
    // Failures are reported from inside ExpectRule, so the trace is what names the row.
    SCOPED_TRACE(c.what);
    FakeDirs dirs;
    ExpectRule(EncodeValue(*FindFieldNamed(c.field), c.input, dirs.check()), c);
  }
}

// Texts as a sysop would type them (a tool's input): what the dialog's value
// field lets through, then the same rules.
const RuleCase TypedCases[] = {
    {"flag in lower case is upper-cased", "AllowHandles", "y", "Y\0"sv},
    {"blanks around are dropped", "AutoReJoin", "  N ", "N\0"sv},
    {"flag X", "AllowHandles", "X", "", R::NotYesNo},
    {"flag word", "AllowHandles", "yes", "", R::NotYesNo},
    {"max lines 800", "MaxMessageLines", "800", "\x20\x03"sv},
    {"max lines 900", "MaxMessageLines", "900", "", R::OutOfRange},
    {"blanks inside a number", "LevelToJoin", "1 2", "\x0C\x00"sv},
    {"a point cannot be typed in a number", "LevelToJoin", "2.5", "", R::Untypable},
    {"a sign cannot be typed in a number", "LevelToJoin", "-1", "", R::Untypable},
    {"four digits in a field of three", "LevelToJoin", "1000", "", R::TooLong},
    {"two digits in a field of one", "ExtendTimeFactor", "10", "", R::TooLong},
    {"path in lower case", "GenDirPath", "c:\\orv\\files", "C:\\ORV\\FILES                  \0"sv},
    {"digit in a path", "ForumDirPath", "C:\\ORV\\MSGS2", "", R::Untypable},
    {"path whose directory is missing", "ForumDirPath", "C:\\ORV\\GONE", "", R::NoSuchDirectory},
    {"path longer than 30", "ForumDirPath", "C:\\ORV\\MSGS\\ABCDEFGHIJKLMNOPQRST", "", R::TooLong},
    {"quote character", "QuoteCharacter", "'", "'  \0"sv},
    {"quote letters upper-cased", "QuoteCharacter", "de", "DE \0"sv},
    {"digit as quote", "QuoteCharacter", "1", "", R::Untypable},
    {"quote of four", "QuoteCharacter", ">>>>", "", R::TooLong},
    {"message file name with digits", "MessageFileName", "main1", "MAIN1   \0"sv},
    {"blank inside a name", "MessageFileName", "MA IN", "MA IN   \0"sv},
    {"byte above 127", "MessageFileName", "CAF\x82", "", R::Untypable},
    {"control byte", "MessageFileName", "A\x01", "", R::Untypable},
    {"message file name of nine", "MessageFileName", "ABCDEFGHI", "", R::TooLong},
    {"valid date", "SubscriptionDate", "12/31/95", "12/31/95\0"sv},
    {"no such day", "SubscriptionDate", "02/30/95", "", R::InvalidDate},
    {"date of the wrong shape", "SubscriptionDate", "1/31/95", "", R::InvalidDate},
    {"dashes for slashes", "SubscriptionDate", "12-31-95", "", R::InvalidDate},
    {"letter in a date", "SubscriptionDate", "12/31/9x", "", R::Untypable},
    {"only blanks", "QuoteCharacter", "   ", "", R::Empty},
    {"the name", "ForumName", "Pascal Corner", "", R::NotChangeable},
    {"unused integer", "DaysInSubscription", "", "", R::NotChangeable},
};

// Length and character checks come before the value rules, so the same input can fail for another
// reason than in the dialog: "1000" for LevelToJoin is TooLong here but OutOfRange there, and "-1"
// is Untypable here.
TEST(WriteRule, TypedTextsAreTakenAsTheDialogWouldTakeThem) {
  for (const RuleCase& c : TypedCases) {
    SCOPED_TRACE(c.what);
    FakeDirs dirs;
    ExpectRule(EncodeTypedText(*FindFieldNamed(c.field), c.input, dirs.check()), c);
  }
}

TEST(WriteRule, OnlyAPathAsksForItsDirectoryAsTyped) {
  FakeDirs dirs;
  (void)EncodeTypedText(*FindFieldNamed("GenDirPath"), " c:\\orv\\msgs ", dirs.check());
  (void)EncodeTypedText(*FindFieldNamed("GenDirPath"), "C:\\ORV\\MSGS2", dirs.check());
  (void)EncodeTypedText(*FindFieldNamed("MessageFileName"), "C:\\X", dirs.check());
  (void)EncodeValue(*FindFieldNamed("UploadDirPath"), "C:\\ORV\\GONE", dirs.check());
  // Four calls leave two names. The first arrives trimmed and upper-cased, MSGS2 is refused for
  // its digit before the directory is looked up, and MessageFileName is no path. The last is asked
  // about although it does not exist.
  EXPECT_EQ(dirs.asked, (std::vector<std::string>{"C:\\ORV\\MSGS", "C:\\ORV\\GONE"}));
}

TEST(WriteRule, RefusalsSayWhyInAPlainSentence) {
  struct Case {
    std::string_view field;
    std::string_view typed;
    // Compared whole, unlike in the tables. The value is quoted as typed, before upper-casing, so
    // "x" stays lower case; the byte 0x82 is shown as the character U+00E9.
    std::string_view message;
  };
  const Case cases[] = {
      {"AllowHandles", "X", "\"X\" is not Y or N"},
      {"AllowHandles", "x", "\"x\" is not Y or N"},
      {"MaxMessageLines", "900", "\"900\" is not a number from 0 to 800"},
      {"LevelToJoin", "1000", "\"1000\" is longer than 3 characters"},
      {"ExtendTimeFactor", "10", "\"10\" is longer than 1 character"},
      {"ForumDirPath", "C:\\ORV\\MSGS2",
       "\"C:\\ORV\\MSGS2\" holds \"2\", which cannot be typed in this field"},
      {"MessageFileName", "Caf\x82",
       "\"Caf\u00E9\" holds \"\u00E9\", which cannot be typed in this field"},
      {"UploadDirPath", "c:\\orv\\gone", "the directory \"c:\\orv\\gone\" does not exist"},
      {"SubscriptionDate", "02/30/95", "\"02/30/95\" is not a valid date (mm/dd/yy)"},
      {"QuoteCharacter", " ", "the value is empty"},
      {"DelExpMembers", "Y", "this field cannot be changed"},
  };
  for (const Case& c : cases) {
    FakeDirs dirs;
    const Result<std::string> result =
        EncodeTypedText(*FindFieldNamed(c.field), c.typed, dirs.check());
    // Here the ASSERT stands in the test body, so one accepted value ends the whole test; reading
    // the error below needs a refusal.
    ASSERT_FALSE(result) << c.field;
    EXPECT_EQ(result.error().what, c.message);
  }
}

TEST(WriteRule, DatesNeedTheirShapeAndADayThatExists) {
  // Month and day need two digits each and slashes between the parts. February 29 passes for 96, a
  // leap year, and fails for 95.
  const std::pair<std::string_view, bool> cases[] = {
      {"12/31/95", true},  {"02/29/96", true},  {"01/01/00", true},  {"02/29/95", false},
      {"02/30/95", false}, {"1/31/95", false},  {"12/1/95", false},  {"13/01/95", false},
      {"00/10/95", false}, {"12/00/95", false}, {"12.31.95", false}, {"", false},
  };
  for (const auto& [date, valid] : cases) EXPECT_EQ(IsValidDate(date), valid) << date;
}

TEST(WriteRule, OnlySignificantBytesDecideAChange) {
  struct Case {
    std::string_view field;
    std::string_view accepted;
    // What follows a flag's letter or a text's last character does not count: Y 05 equals Y 00.
    // Padding and letter case do count, so NULs in place of blanks are a change. Both bytes of an
    // integer count: 05 01 is 261, not 5.
    std::string_view stored;
    bool changes;
  };
  const Case cases[] = {
      {"AutoReJoin", "Y\0"sv, "Y\x05"sv, false},
      {"AutoReJoin", "N\0"sv, "Y\0"sv, true},
      {"QuoteCharacter", ">  \0"sv, ">  \x01"sv, false},
      {"MessageFileName", "MAIN    \0"sv, "MAIN\0\0\0\0\0"sv, true},
      {"GenDirPath", "C:\\ORV                        \0"sv, "c:\\orv                        \0"sv,
       true},
      {"LevelToJoin", "\x05\x00"sv, "\x05\x00"sv, false},
      {"LevelToJoin", "\x05\x00"sv, "\x05\x01"sv, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangesStored(*FindFieldNamed(c.field), c.accepted, c.stored), c.changes)
        << c.field << " over " << c.stored;
  }
}

}  // namespace
}  // namespace quorbis
