/*
 * Drives the import command against a board on disk and compares its exit status, both output
 * streams and the forum data file afterwards. The fixture gives each test a board of three forums
 * with an old time stamp; a test then feeds in CSV or JSON from a file, standard input or a pipe.
 * Many texts start as the command's own export, altered in one place, so that a single difference
 * explains the result. Two tests go beneath the command line: one calls RunTool with a pipe, the
 * other takes ToolBoard through lock, read and save by hand.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/board_lock.h"
#include "tool_fixture.h"
#include "tools/board/tool_board.h"

namespace quorbis::testing {
namespace {

// The file's content together with its modification time. The defaulted comparison covers all
// three members, so two equal stamps show that the file was not even rewritten with the same
// bytes, provided it was aged beforehand.
struct Stamped {
  std::string bytes;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const Stamped&) const = default;
};

// SetUp leaves three default records with an aged file. A test that writes its own board and then
// compares stamps calls Age again, because writing the file moves its time to the present.
class ImportTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteBoard(MakeForumData(3));
    Age();
  }
  // The forum data file's time stamp set well in the past, so that a save shows.
  void Age() {
    // The first entry is the access time and the second the modification time. 800,000,000 seconds
    // falls in 1995; the test of a successful save compares against the same number, so the two
    // must change together.
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
  }
  Stamped Stamp() const {
    struct stat info {};
    ::stat(forumData_.c_str(), &info);
    return {ForumData(), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
  }
  // Imports `text` from a file of its own.
  ToolRun Import(std::string_view text, std::vector<std::string> options = {}) {
    // Every call overwrites the same import.txt, so a test can import several texts in turn. The
    // command word and the path are put in front of the caller's options.
    const std::string file = root_ / "import.txt";
    WriteWholeFile(file, text);
    options.insert(options.begin(), {"import", file});
    return Run(options);
  }
  // The path that Import writes to, for tests whose expected messages name the file. It is set
  // while the fixture is constructed, before SetUp runs, so root_ must have its value by then.
  std::string importFile_ = root_ / "import.txt";

  // A dry run of a text, from a named file and from standard input, and
  // the start of what it says.
  struct DryRun {
    const char* what;
    std::string text;
    int status;
    std::string out, err;
  };
  // The expected output and error are compared as beginnings, so an empty string accepts any text
  // on that stream. Both ways of feeding the text in must meet the same expectation.
  void ExpectDryRuns(const std::vector<DryRun>& cases) {
    for (const DryRun& c : cases) {
      SCOPED_TRACE(c.what);
      for (const bool standardInput : {false, true}) {
        const ToolRun run = standardInput ? Run({"import", "-", "--dry-run"}, true, c.text)
                                          : Import(c.text, {"--dry-run"});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
      }
    }
  }
};

TEST_F(ImportTest, TheUnchangedExportIsZeroChangesAndTheFileStaysByteForByte) {
  // Most of these values would be refused if they were newly typed: a flag of x, the date
  // 99/99/99, 1000 lines where 800 is the limit, a negative level. They pass because an unchanged
  // value is not held to the field's rule. The explicit lengths in Raw carry zero bytes that a C
  // string would end at.
  std::string odd = RecordBuilder(1)
                        .Raw(0, std::string("J\x81rgen \xC4\0X", 9))
                        .Text("ForumDirPath", "c:\\orv\\msgs")  // lower case, as stored
                        .Raw(52, std::string("C:\\ORV\0\0", 8))
                        .Flag("KeepUploadsPrivate", 'x')
                        .Flag("KeepUploadsInForum", '\0')
                        .Flag("AutoReJoin", '\xFF')
                        .Text("SubscriptionDate", "99/99/99")
                        .Text("MessageFileName", "a,\"b")
                        .Integer("MaxMessageLines", 1000)
                        .Integer("LevelToJoin", -7)
                        .Integer("DaysInSubscription", 12)
                        .Text("QuoteCharacter", "\x1B\x01")
                        .bytes();
  // The last record whole, and then bytes that are no record, as found.
  WriteBoard(odd + RecordBuilder(2).Flag("DelExpMembers", 'Y').bytes() + "tail", 2);
  Age();
  const Stamped before = Stamp();
  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const ToolRun exported = Run({"export", "--format", format});
    ASSERT_EQ(exported.status, 0);
    // The second pass is a real import. With nothing to change it must leave the file alone
    // altogether, which the time stamp shows even where a rewrite would produce the same bytes.
    for (const bool dryRun : {true, false}) {
      const ToolRun run = dryRun ? Import(exported.out, {"--dry-run"}) : Import(exported.out);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, "0 changes\n");
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(Stamp(), before);
    }
  }
}

// A row just as the export wrote it is taken whole, yet everything about it
// is checked as about any other: its forum, the header it stands under, the
// rows around it; one value otherwise is a change.
TEST_F(ImportTest, RowsAsTheExportWroteThemAreCheckedAsAnyRow) {
  const std::string exported = Run({"export"}).out;
  std::vector<std::string> lines;  // the header and the three rows, without line ends
  // Relies on the last line having its line end too: the position then lands exactly on the size
  // of the text and the loop stops.
  for (size_t at = 0; at < exported.size();) {
    const size_t end = exported.find("\r\n", at);
    lines.push_back(exported.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 4u);
  const auto joined = [](const std::vector<std::string>& parts, std::string_view end) {
    std::string text;
    for (const std::string& part : parts) text += part + std::string(end);
    return text;
  };
  std::vector<std::string> changed = lines;
  // Takes the first flag of N in forum 3's row, which the expected output shows to be
  // KeepUploadsPrivate. The comma on each side keeps the match to a whole cell.
  changed[3].replace(changed[3].find(",N,"), 3, ",Y,");
  std::vector<std::string> numberFour = lines;
  numberFour[3].replace(0, 1, "4");
  ExpectDryRuns({
      {"line feeds alone", joined(lines, "\n"), 0, "0 changes\n", ""},
      {"one value changed", joined(changed, "\r\n"), 0,
       "forum 3 (Forum 3): KeepUploadsPrivate N -> Y\n1 change in 1 forum (a dry run", ""},
      {"a row given twice", joined({lines[0], lines[1], lines[2], lines[1]}, "\r\n"), 1, "",
       "line 4, column 1: forum 1 is given twice, first on line 2\n"},
      {"a forum the board does not have", joined(numberFour, "\r\n"), 1, "",
       "line 4, column 1: there is no forum 4; the board's forums are 1 to 3\n"},
      {"under a header with an empty last column",
       joined({lines[0] + ",", lines[1], lines[2], lines[3]}, "\r\n"), 1, "",
       "line 2, column " + std::to_string(lines[1].size() + 1) +
           ": this row has 38 fields, but the header has 39\n"},
  });
}

// A JSON text just as the export wrote it, or its rows in another order or
// fewer of them, is no change; anything else about it is read and checked.
TEST_F(ImportTest, AJsonTextAsTheExportWroteItIsNoChangeAndAnyOtherIsRead) {
  const std::string exported = Run({"export", "--format", "json"}).out;
  // The rows' texts, each from its '{' to its '}'.
  std::vector<std::string> rows;
  // Each piece starts at the line feed before its brace and runs through the closing one, the 4
  // being the length of the closing pattern. Since the line feed and indent stay with the row,
  // putting commas between the pieces is enough to rebuild the export's layout.
  for (size_t at = exported.find("\n  {"); at != std::string::npos;
       at = exported.find("\n  {", at + 1)) {
    rows.push_back(exported.substr(at, exported.find("\n  }", at) + 4 - at));
  }
  ASSERT_EQ(rows.size(), 3u);
  const auto array = [](const std::vector<std::string>& parts, std::string_view end) {
    std::string text = "[";
    for (const std::string& part : parts) text += (text.size() > 1 ? "," : "") + part;
    return text + std::string(end);
  };
  // Proves that the pieces put together are the export itself, so the cases below differ from it
  // only in what they alter on purpose.
  ASSERT_EQ(array(rows, "\n]\n"), exported);
  const std::string flag = "\"KeepUploadsPrivate\": \"N\"";
  std::string changed = exported;
  changed.replace(changed.find(flag), flag.size(), "\"KeepUploadsPrivate\": \"Y\"");
  ExpectDryRuns({
      {"as exported", exported, 0, "0 changes\n", ""},
      {"other rows in another order", array({rows[2], rows[0]}, "\n]\n"), 0, "0 changes\n", ""},
      {"no line end after the array", array(rows, "\n]"), 0, "0 changes\n", ""},
      {"one value changed", changed, 0,
       "forum 1 (Forum 1): KeepUploadsPrivate N -> Y\n1 change in 1 forum (a dry run", ""},
      {"a row given twice", array({rows[0], rows[1], rows[0]}, "\n]\n"), 1, "",
       "line 83, column 15: forum 1 is given twice, first on line 3\n"},
  });
}

// A named file is compared a block at a time: rows that cross a block's
// end, and a difference in the last block, read as in one piece.
TEST_F(ImportTest, AJsonExportLargerThanABlockIsComparedAcrossBlocks) {
  WriteBoard(MakeForumData(1500));
  const std::string exported = Run({"export", "--format", "json"}).out;
  // Guards the test's purpose: the text must exceed 1,048,576 bytes, twice 512 KiB, or it would no
  // longer reach over several blocks.
  ASSERT_GT(exported.size(), 2u * 512 * 1024);
  EXPECT_EQ(Import(exported, {"--dry-run"}).out, "0 changes\n");
  const std::string flag = "\"AllowHandles\": \"N\"";
  std::string changed = exported;
  // The search runs from the end, so the altered flag belongs to forum 1500 and everything before
  // it still equals the export.
  changed.replace(changed.rfind(flag), flag.size(), "\"AllowHandles\": \"Y\"");
  const ToolRun run = Import(changed, {"--dry-run"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "forum 1500 (Forum 1500): AllowHandles N -> Y\n"
            "1 change in 1 forum (a dry run: nothing was written)\n");
}

// Blanks around a header's name, a value and the forum number are none of
// them, as for set; and a stored value with blanks before it, exported and
// read back, is no change (the name cannot be changed, so it would be
// refused).
// JSON from a pipe comes in pieces: the room that holds it grows with
// what was read, which stays as it was.
TEST_F(ImportTest, JsonFromAPipeInManyPiecesIsReadWhole) {
  // Blanks after the closing bracket are valid JSON and change nothing, but they bring the text
  // above 300,000 bytes, which takes at least 74 writes of 4096.
  const std::string json = Run({"export", "--format", "json"}).out + std::string(300000, ' ');
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The writing needs its own thread because a pipe holds only a limited amount: a write to a full
  // pipe waits until the other end is read. Closing the write end afterwards is what lets the
  // reader see the end of the input.
  std::thread writer([&json, in = ends[1]] {
    for (size_t at = 0; at < json.size(); at += 4096) {
      const std::string_view piece = std::string_view(json).substr(at, 4096);
      if (::write(in, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
    }
    ::close(in);
  });
  StringSink out;
  StringSink err;
  // The last member is the descriptor that serves as standard input. That is why this test builds
  // the context and calls RunTool itself.
  ToolContext context{programDir_, drives_, out, err, ends[0]};
  const std::vector<std::string_view> words{"-", "--board", boardDir_};
  const int status = RunTool(ToolCommand::Import, words, context);
  // The thread uses json by reference and must end before that string goes away. The read end is
  // closed only after this, since writing to a pipe without a reader would raise SIGPIPE.
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(out.text(), "0 changes\n");
  EXPECT_EQ(status, 0);
}

TEST_F(ImportTest, BlanksAroundNamesValuesAndForumNumbersAreDropped) {
  WriteBoard(RecordBuilder(1).Text("ForumName", " Lead").bytes() + RecordBuilder(2).bytes());
  Age();
  // Only forum 2's NetForum counts as a change, from " Y " read as Y. The name " Lead " agrees
  // with the stored " Lead" once blanks are set aside, and the record keeps its leading blank. The
  // rows need not be in forum order.
  const ToolRun run = Import(
      "Number, NetForum ,ForumName\n"
      " 2 , Y ,Forum 2\n"
      "1,N, Lead \n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with("1 change in 1 forum saved")) << run.out;
  EXPECT_EQ(ForumData(), RecordBuilder(1).Text("ForumName", " Lead").bytes() +
                             RecordBuilder(2).Flag("NetForum", 'Y').bytes());
  // Runs against the file just saved, without a dry run. The forum number comes as a string with a
  // blank before it, and the NetForum key and its value have stray blanks too.
  const ToolRun json =
      Import("[{\"Number\": \" 1\", \" NetForum\": \"N \", \"ForumName\": \" Lead\"}]");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(json.out.starts_with("0 changes")) << json.out;
}

// A file as a spreadsheet saves it: a byte order mark, semicolons where
// the locale separates by them, names in quotes, a last column without a
// name and rows of empty cells.
TEST_F(ImportTest, ASpreadsheetsFileIsReadAsTheExportsShape) {
  // Both texts must give the same result. Their closing separator makes a fourth column without a
  // name, which is accepted as long as its cells are empty. Rows of nothing but empty or blank
  // cells are passed over instead of being refused for lacking a number, and forum 2's values
  // equal the stored ones.
  const std::string_view files[] = {
      "\xEF\xBB\xBF\"Number\";\"AllowHandles\";\"MaxMessageLines\";\r\n"
      "1;Y;400;\r\n;;;\r\n2; N ;0;\r\n;;;\r\n",
      "Number,AllowHandles,MaxMessageLines,\r\n1,Y,400,\r\n,,,\r\n2,N,0,\r\n , , ,\r\n",
  };
  for (const std::string_view file : files) {
    SCOPED_TRACE(file);
    const ToolRun run = Import(file, {"--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "forum 1 (Forum 1): AllowHandles N -> Y\n"
              "forum 1 (Forum 1): MaxMessageLines 0 -> 400\n"
              "2 changes in 1 forum (a dry run: nothing was written)\n");
  }
}

// A header that seems separated by something else is told so, naming it.
TEST_F(ImportTest, AnotherSeparatorIsNamedInTheRefusal) {
  // The whole header line is taken as one name in these cases, hence column 1. Semicolons are
  // accepted only if the names between them are known columns, so the misspelt AllowHandle in the
  // third text makes the command fall back to commas and explain itself.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Number\tAllowHandles\n1\tY\n",
       "line 1, column 1: the header names \"Number\\u0009AllowHandles\", which is no field of a "
       "forum record; its names seem separated by tabs, but columns are separated by commas (or "
       "semicolons)\n"},
      {"Number|AllowHandles\n1|Y\n",
       "line 1, column 1: the header names \"Number|AllowHandles\", which is no field of a forum "
       "record; its names seem separated by '|', but columns are separated by commas (or "
       "semicolons)\n"},
      {"Number;AllowHandle\n1;Y\n",
       "line 1, column 1: the header names \"Number;AllowHandle\", which is no field of a forum "
       "record; its names seem separated by semicolons, but \"AllowHandle\" is none of the "
       "export's columns, which a file separated by semicolons must name; did you mean "
       "AllowHandles?\n"},
  };
  for (const auto& [file, message] : cases) {
    const ToolRun run = Import(file);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with(message)) << run.err;
  }
}

TEST_F(ImportTest, ChangedValuesAreTakenAsTypedAndSaved) {
  ::chmod(forumData_.c_str(), 0640);
  // The count of 5 is made up of four changes in forum 3 (flag, line limit, path, quote) and one
  // in forum 1, where " 1 2 " becomes 12. Names of columns match in either case, the flag and the
  // path are stored in capitals, and the blank before the quote character is dropped.
  const ToolRun run = Import(
      "number,KEEPUPLOADSINFORUM,MaxMessageLines,ForumDirPath,QuoteCharacter,ForumName\n"
      "3,y,400,c:\\orv\\msgs,\" >\",Forum 3\n"
      "1,N, 1 2 ,,,Forum 1\n"  // N and the name as they are: no change; 12 for "1 2"
      "2,N,0,,,Forum 2\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "5 changes in 2 forums saved to C:\\ORV\\FORUM.DAT (the file it replaced is kept as "
            "forum.b01)\n");
  // The backup holds the complete file from before the save, not just the records that changed.
  EXPECT_EQ(ReadWholeFile(boardDir_ + "/forum.b01"), MakeForumData(3));
  const std::string expected = RecordBuilder(1).Integer("MaxMessageLines", 12).bytes() +
                               RecordBuilder(2).bytes() +
                               RecordBuilder(3)
                                   .Flag("KeepUploadsInForum", 'Y')
                                   .Integer("MaxMessageLines", 400)
                                   .Text("ForumDirPath", "C:\\ORV\\MSGS")
                                   .Text("QuoteCharacter", ">")
                                   .bytes();
  EXPECT_EQ(ForumData(), expected);
  struct stat info {};
  ::stat(forumData_.c_str(), &info);
  // The mask leaves the permission bits and drops the file type. The saved file must keep the 0640
  // set above, although a save replaces the file.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_GT(info.st_mtim.tv_sec, 800'000'000);  // the time of the change, as the editor's save
}

TEST_F(ImportTest, JsonAndStandardInputWork) {
  // A level may be an integer or a string, the Number key matches in either case, and it may come
  // after the values it applies to. Changes are printed in the order of the text, forum 2 before
  // forum 1, while the records keep their places in the file.
  const std::string json =
      "[{\"Number\": 2, \"AllowHandles\": \"Y\", \"LevelToJoin\": 10},\n"
      " {\"LevelToJoin\": \"20\", \"number\": \"1\"}]";
  ToolRun run = Run({"import", "-", "--dry-run"}, true, json);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "forum 2 (Forum 2): AllowHandles N -> Y\n"
            "forum 2 (Forum 2): LevelToJoin 0 -> 10\n"
            "forum 1 (Forum 1): LevelToJoin 0 -> 20\n"
            "3 changes in 2 forums (a dry run: nothing was written)\n");
  EXPECT_EQ(ForumData(), MakeForumData(3));
  run = Run({"import", "-"}, true, "\xEF\xBB\xBF  " + json);  // a byte order mark first
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ForumData(),
            RecordBuilder(1).Integer("LevelToJoin", 20).bytes() +
                RecordBuilder(2).Flag("AllowHandles", 'Y').Integer("LevelToJoin", 10).bytes() +
                RecordBuilder(3).bytes());
}

TEST_F(ImportTest, EveryValueTheFieldsRuleRefusesIsListedAndNothingIsWritten) {
  // Forum 3 is given a date so that the empty SubscriptionDate below differs from the stored
  // value; a value equal to the stored one would be no change and would not be checked.
  WriteBoard(MakeForumData(2) + RecordBuilder(3).Text("SubscriptionDate", "01/01/95").bytes());
  Age();
  struct Case {
    std::string field;
    std::string value;
    std::string message;
  };
  // Length is judged before content: "10" is reported as too long for ExtendTimeFactor, not as out
  // of range, and so is the ISO date. The euro sign and the letter ü are refused for different
  // reasons, the first for having no glyph in code page 437, the second because this field does
  // not take it.
  const Case cases[] = {
      {"AllowHandles", "X", "\"X\" is not Y or N"},
      {"AllowHandles", "yes", "\"yes\" is not Y or N"},
      {"MaxMessageLines", "801", "\"801\" is not a number from 0 to 800"},
      {"ExtendTimeFactor", "10", "\"10\" is longer than 1 character"},
      {"LevelToJoin", "-1", "\"-1\" holds \"-\", which cannot be typed in this field"},
      {"LevelToJoin", "1a", "\"1a\" holds \"a\", which cannot be typed in this field"},
      {"SubscriptionDate", "02/30/95",
       "\"02/30/95\" is not a valid date (mm/dd/yy); dates are MM/DD/YY, as 01/15/93"},
      {"SubscriptionDate", "1/31/95",
       "\"1/31/95\" is not a valid date (mm/dd/yy); dates are MM/DD/YY, as 01/15/93"},
      {"SubscriptionDate", "1995-01-31",
       "\"1995-01-31\" is longer than 8 characters; dates are MM/DD/YY, as 01/15/93"},
      {"SubscriptionDate", "", "the value is empty; dates are MM/DD/YY, as 01/15/93"},
      {"ForumDirPath", "C:\\ORV\\None",
       "the directory \"C:\\ORV\\None\" does not exist (looked for " + boardDir_ + "/None)"},
      {"ForumDirPath", "C:\\ORV\\\\MSGS",
       "the directory \"C:\\ORV\\\\MSGS\" does not exist (a doubled or trailing separator "
       "names no directory)"},
      {"GenDirPath", "C:\\ORV\\MSGS\\",
       "the directory \"C:\\ORV\\MSGS\\\" does not exist (a doubled or trailing separator "
       "names no directory)"},
      {"UploadDirPath", "C:\\ORV2",
       "\"C:\\ORV2\" holds \"2\", which cannot be typed in this field"},
      {"QuoteCharacter", ">>>>", "\">>>>\" is longer than 3 characters"},
      {"QuoteCharacter", "\xE2\x82\xAC",
       "\"\xE2\x82\xAC\" holds \"\xE2\x82\xAC\" (U+20AC), which has no glyph in code page 437"},
      {"QuoteCharacter", "\xC3\xBC",
       "\"\xC3\xBC\" holds \"\xC3\xBC\", which cannot be typed in this field"},
      {"MessageFileName", "TOO-LONG9", "\"TOO-LONG9\" is longer than 8 characters"},
      {"ForumName", "New Users",
       "\"New Users\" differs from the stored \"Forum 3\", and this field cannot be changed"},
      {"DelExpMembers", "Y",
       "\"Y\" differs from the stored \"N\", and this field cannot be changed"},
      {"DaysInSubscription", "5",
       "\"5\" differs from the stored \"0\", and this field cannot be changed"},
  };
  const Stamped before = Stamp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + "=" + c.value);
    // The value is set in quotes without doubling any inside it, so a value added to the table
    // must not contain a double quote.
    const ToolRun run = Import("Number," + c.field + "\n3,\"" + c.value + "\"\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "line 2, " + c.field + ": " + c.message + "\nquorbis import: 1 problem in " +
                           importFile_ + "; nothing was written\n");
    EXPECT_EQ(Stamp(), before);
  }

  // All of them at once, each with its line, and still nothing written.
  std::string text = "Number,AllowHandles,MaxMessageLines,ForumName\n";
  text += "1,Y,801,Forum 1\n";  // the flag would be a change, the limit is refused
  text += "2,X,5,Renamed\n";
  const ToolRun run = Import(text);
  EXPECT_EQ(run.status, 1);
  // Within a line the problems do not follow the columns: ForumName is reported before
  // AllowHandles although its column comes last. The valid change of forum 1's flag is not
  // mentioned, since one refusal anywhere stops the whole import.
  EXPECT_EQ(run.err,
            "line 2, MaxMessageLines: \"801\" is not a number from 0 to 800\n"
            "line 3, ForumName: \"Renamed\" differs from the stored \"Forum 2\", and this field "
            "cannot be changed\n"
            "line 3, AllowHandles: \"X\" is not Y or N\n"
            "quorbis import: 3 problems in " +
                importFile_ + "; nothing was written\n");
  EXPECT_EQ(Stamp(), before);
}

TEST_F(ImportTest, ABadFileIsRefusedWithWhereAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::string text;
    std::string fault;  // the first line on the error stream
  };
  // Columns count from 1 and leave out a byte order mark: in the object that should be an array,
  // the mark and one blank come first, and the brace is column 2. A row that is too short is
  // reported one past its end, so the row "1" gives column 2. A suggestion is made only for a name
  // close to a real one, as MaxMsgLines is and Colour is not.
  const Case cases[] = {
      {"an unterminated quote", "Number,QuoteCharacter\n1,\">\n",
       "line 2, column 3: the quoted field that begins here is never closed; a closing quote is "
       "missing"},
      {"a JSON syntax error", "[{\"Number\": 1,}]",
       "line 1, column 15: expected a key in double quotes after the comma, found '}'"},
      {"a JSON object where the array should be", "\xEF\xBB\xBF {\"Number\": 1}",
       "line 1, column 2: the file is not an array; it must be an array of objects, [{...}, "
       "{...}], one per forum"},
      {"a JSON value of another kind", "[{\"Number\": 1, \"AllowHandles\": true}]",
       "line 1, column 32: the value of \"AllowHandles\" is true; each value must be a string or "
       "an "
       "integer"},
      {"a Number given twice", "Number,AllowHandles\n2,Y\n1,N\n2,N\n",
       "line 4, column 1: forum 2 is given twice, first on line 2"},
      {"a Number outside the forums", "Number,AllowHandles\n4,Y\n",
       "line 2, column 1: there is no forum 4; the board's forums are 1 to 3"},
      {"a Number of 0", "Number,AllowHandles\n0,Y\n",
       "line 2, column 1: there is no forum 0; the board's forums are 1 to 3"},
      {"a Number that is no number", "Number,AllowHandles\n1.5,Y\n",
       "line 2, column 1: \"1.5\" is no forum number"},
      {"no Number column", "AllowHandles\nY\n",
       "line 1, column 1: the header has no Number column, which says the forum of each row"},
      {"a column that names no field", "Number,AllowHandle\n1,Y\n",
       "line 1, column 8: the header names \"AllowHandle\", which is no field of a forum record; "
       "did you mean AllowHandles?"},
      {"a column given twice in two cases", "Number,AllowHandles,allowhandles\n1,Y,Y\n",
       "line 1, column 21: the header names AllowHandles twice"},
      {"a JSON member that names no field", "[{\"Number\": 1, \"Colour\": \"red\"}]",
       "line 1, column 16: \"Colour\" is no field of a forum record"},
      {"a JSON key mistyped", "[{\"Number\": 1, \"MaxMsgLines\": 5}]",
       "line 1, column 16: \"MaxMsgLines\" is no field of a forum record; did you mean "
       "MaxMessageLines?"},
      {"a JSON object without a Number", "[{\"AllowHandles\": \"Y\"}]",
       "line 1, column 2: this row has no Number, which says its forum"},
      {"a JSON key given twice",
       "[\n{\"Number\": 1, \"AllowHandles\": \"Y\",\n \"AllowHandles\": \"N\"}]",
       "line 3, column 2: \"AllowHandles\" is given twice in this object"},
      {"a JSON forum given twice", "[{\"Number\": 2},\n{\"Number\": 1},\n {\"Number\": 2}]",
       "line 3, column 13: forum 2 is given twice, first on line 1"},
      {"a JSON value the field refuses",
       "[{\"Number\": 1},\n {\"Number\": 2, \"AllowHandles\": \"X\"}]", "line 2, AllowHandles: "},
      {"bytes in JSON that are not UTF-8",
       "[{\"Number\": 1, \"ForumDirPath\": \"C:\\\\J\xFCRGEN\"}]",
       "line 1, column 38: byte 0xFC is not UTF-8 text; the file must be saved as UTF-8"},
      {"bytes that are not UTF-8", "Number,ForumDirPath\n1,C:\\J\xFCRGEN\n",
       "line 2, column 7: byte 0xFC is not UTF-8 text; the file must be saved as UTF-8"},
      {"a row with too few fields", "Number,AllowHandles\n1\n",
       "line 2, column 2: this row has 1 field, but the header has 2"},
      {"an empty file", "",
       "line 1, column 1: the file is empty; its first line must name the columns"},
  };
  const Stamped before = Stamp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = Import(c.text);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // A fault ending in a colon and a blank is compared only as a beginning. The others get a line
    // feed added, so that extra words after the expected message would fail the test.
    EXPECT_TRUE(run.err.starts_with(c.fault.ends_with(": ") ? c.fault : c.fault + "\n")) << run.err;
    EXPECT_TRUE(run.err.ends_with(" in " + importFile_ + "; nothing was written\n")) << run.err;
    EXPECT_EQ(Stamp(), before);
  }
}

// The change of the first row is not printed when a later row or the file
// itself is refused: a dry run shows what would be saved, or nothing.
TEST_F(ImportTest, ADryRunThatEndsInARefusalPrintsNoChange) {
  // Each text opens with a valid change of forum 1. What follows is a refused value, a quote left
  // open, or the same forum a second time.
  for (const char* text : {"Number,AllowHandles\n1,Y\n2,X\n", "Number,AllowHandles\n1,Y\n2,\"Y\n",
                           "[{\"Number\": 1, \"AllowHandles\": \"Y\"}, {\"Number\": 1}]"}) {
    SCOPED_TRACE(text);
    const ToolRun run = Import(text, {"--dry-run"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.ends_with("; nothing was written\n")) << run.err;
  }
}

// JSON is read whole: a file above 256 MiB is refused by its size before
// any of it is read (a sparse file here, so that it costs no disk).
TEST_F(ImportTest, AJsonFileAboveItsLimitIsRefusedNamingItsSize) {
  const std::string path = root_ / "huge.json";
  { std::ofstream(path, std::ios::binary) << "["; }
  // 256 shifted left by 20 is 268,435,456, the limit itself, so one byte more is the smallest size
  // that must be refused. The stream above is closed by its own block first, so its byte is on
  // file before the size is set.
  std::filesystem::resize_file(path, (uint64_t{256} << 20) + 1);
  const Stamped before = Stamp();
  const ToolRun run = Run({"import", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorbis import: " + path +
                         " holds 268435457 bytes of JSON; a JSON file is read whole, up to 256 "
                         "MiB (268435456 bytes); nothing was written\n");
  EXPECT_EQ(Stamp(), before);
}

TEST_F(ImportTest, AFileThatCannotBeReadIsRefused) {
  std::filesystem::create_directory(root_ / "dir");
  ToolRun run = Run({"import", root_ / "dir"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorbis import: cannot read " + root_ / "dir" + ": Is a directory\n");
  ::mkfifo((root_ / "pipe").c_str(), 0644);
  // Nothing writes to this FIFO, and an ordinary open for reading would wait for a writer. The
  // command must therefore recognise what it is and refuse without waiting.
  run = Run({"import", root_ / "pipe"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorbis import: cannot read " + root_ / "pipe" +
                         ": not a regular file (give - to read a pipe)\n");
  run = Run({"import", root_ / "none.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorbis import: cannot read " + root_ / "none.csv" + ": File not found\n");
}

TEST_F(ImportTest, ABackupThatCannotBeMadeStopsNoSaveAndIsSaid) {
  // A directory that already has the backup's name makes the backup fail. The change is still
  // saved with status 0, the output leaves out the words about the kept file, and the reason goes
  // to the error stream.
  std::filesystem::create_directory(boardDir_ + "/forum.b01");
  const ToolRun run = Import("Number,AllowHandles\n1,Y\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "1 change in 1 forum saved to C:\\ORV\\FORUM.DAT\n");
  EXPECT_EQ(run.err,
            "quorbis import: saved, but the backup forum.b01 could not be made: Is a directory\n");
  EXPECT_EQ(ForumData(), RecordBuilder(1).Flag("AllowHandles", 'Y').bytes() +
                             MakeForumData(3).substr(RecordSize));
}

TEST_F(ImportTest, AChangePastTheEndOfAShortFileMakesItsRecordsWhole) {
  // The file holds one record and two bytes, while the board is said to have three forums. Forum 3
  // can be changed although its record does not exist in the file yet.
  WriteBoard(MakeForumData(1) + "xy", 3);
  const ToolRun run = Import("Number,AllowHandles\n3,Y\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // The new third record is all zero bytes except for the flag, which is stored as Y and a zero
  // byte. The second keeps the "xy" that was found and is filled with zero bytes up to RecordSize,
  // so that the third starts at its proper offset.
  std::string third(RecordSize, '\0');
  third.replace(static_cast<size_t>(Field("AllowHandles").offset), 2, std::string("Y\0", 2));
  EXPECT_EQ(ForumData(), MakeForumData(1) + "xy" + std::string(RecordSize - 2, '\0') + third);
}

TEST_F(ImportTest, WhileTheBoardIsLockedNothingIsWrittenButADryRunRuns) {
  // The lock is held until the end of the test by this very process, which is why the message is
  // expected to name its own process number. A dry run goes ahead because it writes nothing.
  const BoardLock editor = BoardLock::Take(boardDir_);
  ASSERT_TRUE(editor.held());
  const Stamped before = Stamp();
  ToolRun run = Import("Number,AllowHandles\n1,Y\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quorbis import: the board is being edited (process " +
                         std::to_string(::getpid()) + "); nothing was written\n");
  EXPECT_EQ(Stamp(), before);
  run = Import("Number,AllowHandles\n1,Y\n", {"--dry-run"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "forum 1 (Forum 1): AllowHandles N -> Y\n"
            "1 change in 1 forum (a dry run: nothing was written)\n");
}

// The changed-meanwhile rule at the save: another program's bytes are never
// replaced unseen, and a time stamp alone is no change.
TEST_F(ImportTest, TheSaveRefusesAFileChangedSinceItWasRead) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    int status;
    std::string err;
  };
  // The first three cases leave the content as it was read, if with a new time stamp, and must
  // save. The last two alter or remove the file and must be refused. The touched case passes no
  // times to utimensat, which sets them to the present.
  const Case cases[] = {
      {"nothing", [] {}, 0, ""},
      {"touched", [&] { ::utimensat(AT_FDCWD, forumData_.c_str(), nullptr, 0); }, 0, ""},
      {"rewritten with the same bytes", [&] { WriteWholeFile(forumData_, MakeForumData(3)); }, 0,
       ""},
      {"one byte changed",
       [&] {
         WriteWholeFile(forumData_, RecordBuilder(1).Flag("NetForum", 'Y').bytes() +
                                        MakeForumData(3).substr(RecordSize));
       },
       1,
       "quorbis import: C:\\ORV\\FORUM.DAT was changed by another program since it was read; "
       "nothing was written\n"},
      {"removed", [&] { std::filesystem::remove(forumData_); }, 1,
       "quorbis import: C:\\ORV\\FORUM.DAT was removed or replaced since it was read; nothing was "
       "written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBoard(MakeForumData(3));
    StringSink out;
    StringSink err;
    ToolContext context{programDir_, drives_, out, err, 0};
    std::optional<ToolBoard> board = ToolBoard::Locate({"import", boardDir_}, context);
    // The order matters and the chain keeps it: the board is locked before it is read, so other
    // holders of the lock are shut out from the read to the save. The changes tried here come from
    // programs that ignore the lock.
    ASSERT_TRUE(board && board->Lock() && board->Read(true));
    board->data().WriteField(2, Field("AllowHandles"), "Y");
    // The wanted content is the board as read plus one flag. It is taken before the file is
    // disturbed, so it shows what a successful save must leave behind.
    const std::string changed = board->data().bytes();
    c.meanwhile();
    // Taken after the disturbance and before the save. After a refusal the file must still hold
    // exactly these bytes; if it was removed there are none to compare.
    const std::string found = std::filesystem::exists(forumData_) ? ForumData() : "";
    EXPECT_EQ(board->Save(changed), c.status);
    EXPECT_EQ(err.text(), c.err);
    if (c.status == 0) {
      EXPECT_EQ(ForumData(), changed);
    } else if (!found.empty()) {
      EXPECT_EQ(ForumData(), found);
    }
  }
}

}  // namespace
}  // namespace quorbis::testing

namespace quorbis::testing {
namespace {

TEST_F(ImportTest, WhatTheImportAddsToChecksReportIsWarnedOfAndStrictRefusesAnError) {
  // Forum 1 already has the directory and message file name, and forum 2 has neither. Giving forum
  // 2 the same pair makes both share one message base, an error that check would not have reported
  // before the import.
  WriteBoard(RecordBuilder(1)
                 .Text("ForumDirPath", "C:\\ORV\\MSGS")
                 .Text("MessageFileName", "GENERAL")
                 .bytes() +
             MakeForumData(2).substr(RecordSize));
  const std::string shared =
      "warning: the change adds to check's report: error: forum 2 (Forum 2): shares its message "
      "base (ForumDirPath \"C:\\ORV\\MSGS\", MessageFileName \"GENERAL\") with forum 1 (Forum 1)\n";
  const std::string refused =
      "quorbis import: the change adds 1 error to check's report, which --strict refuses; "
      "nothing was written\n";
  const std::string lines =
      "forum 2 (Forum 2): ForumDirPath \"\" -> \"C:\\ORV\\MSGS\"\n"
      "forum 2 (Forum 2): MessageFileName \"\" -> \"GENERAL\"\n";
  struct Case {
    std::vector<std::string> options;
    std::string out;
    std::string err;
    int status;
    bool written;
  };
  // The warning appears in all four cases; the options decide the rest. With --strict alone no
  // change is printed, with a dry run added the two changes are listed but the closing count is
  // left out, and without options the import saves despite the error.
  const Case cases[] = {
      {{"--dry-run"},
       lines + "2 changes in 1 forum (a dry run: nothing was written)\n",
       shared,
       0,
       false},
      {{"--strict"}, "", shared + refused, 1, false},
      {{"--strict", "--dry-run"}, lines, shared + refused, 1, false},
      {{},
       "2 changes in 1 forum saved to C:\\ORV\\FORUM.DAT (the file it replaced is kept as "
       "forum.b01)\n",
       shared,
       0,
       true},
  };
  // Backslashes are doubled twice, once for C++ and once for JSON, so the value read is the same
  // path as in the CSV text below.
  const std::string json =
      "[{\"Number\": 2, \"ForumDirPath\": \"C:\\\\ORV\\\\MSGS\", \"MessageFileName\": "
      "\"GENERAL\"}]";
  const std::string csv = "Number,ForumDirPath,MessageFileName\n2,C:\\ORV\\MSGS,GENERAL\n";
  const std::string before = ForumData();
  for (const Case& c : cases) {
    // The same change as CSV and as JSON.
    for (const std::string& text : {csv, json}) {
      // The first letter of the text tells the two forms apart in a failure message: N for the CSV
      // header and a bracket for JSON.
      SCOPED_TRACE((c.options.empty() ? "saved" : c.options.front()) + " " + text.substr(0, 1));
      // Puts the original board back for each run, since the case without options really saves and
      // would leave the next run with nothing to change.
      WriteBoard(before);
      const ToolRun run = Import(text, c.options);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.out, c.out);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(ForumData() != before, c.written);
    }
  }
}

}  // namespace
}  // namespace quorbis::testing
