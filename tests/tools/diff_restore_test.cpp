/*
 * Runs the diff and restore commands on forum data files, exports and backups made on the spot,
 * and checks their output, exit status and the files left behind. Both fixtures build on ToolTest,
 * which supplies the scratch directory, the board and Run. The diff tests write inputs and compare
 * the listed changes with literal text, so rewording a message breaks them. The restore tests lay
 * numbered backups beside the forum data file, run the command, then read the files again to see
 * what shifted and what stayed. Much expected text relies on MakeForumData(n) holding the records
 * RecordBuilder(1) to RecordBuilder(n) in order.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/backups.h"
#include "support/board_lock.h"
#include "support/safe_replace.h"
#include "tool_fixture.h"

namespace quorbis::testing {
namespace {

class DiffTest : public ToolTest {
 protected:
  // Writes over the same two files at each call, so a test can run many cases one after another
  // while the paths in the expected output stay the same.
  ToolRun Diff(const std::string& before, const std::string& after) {
    WriteWholeFile(root_ / "old.dat", before);
    WriteWholeFile(root_ / "new.dat", after);
    return Run({"diff", root_ / "old.dat", root_ / "new.dat"}, false);
  }
};

TEST_F(DiffTest, NamesEachFieldThatDiffersAndSaysWhetherAnyDoes) {
  // The same paths that Diff writes to, needed here because a line about a forum held by one side
  // ends with that side's path.
  const std::string old = root_ / "old.dat";
  const std::string now = root_ / "new.dat";
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::string out;
  };
  // Texts are shown in quotes, with a quote inside escaped, so the value " -> " cannot be taken
  // for the arrow between old and new. Flags are shown bare, except a NUL flag, which is shown as
  // "". QuoteCharacter takes the 4 bytes from 178: Text pads with spaces before a final NUL,
  // giving 3E 20 20 00, while the raw bytes are 3E 00 00 00, so both read as > and the bytes are
  // added to tell them apart. Offset 190 lies in the reserved range, 182 to 198.
  const Case cases[] = {
      {"equal files", MakeForumData(3), MakeForumData(3), ""},
      {"a flag and a number", MakeForumData(3),
       RecordBuilder(1).bytes() + RecordBuilder(2).bytes() +
           RecordBuilder(3)
               .Text("ForumName", "New Users")
               .Flag("KeepUploadsInForum", 'Y')
               .Integer("LevelToJoin", 5)
               .bytes(),
       "forum 3 (New Users): ForumName \"Forum 3\" -> \"New Users\"\n"
       "forum 3 (New Users): KeepUploadsInForum N -> Y\n"
       "forum 3 (New Users): LevelToJoin 0 -> 5\n"},
      {"texts and odd flags",
       RecordBuilder(1).Text("ForumDirPath", "C:\\ORV").Flag("NetForum", '\0').bytes(),
       RecordBuilder(1).Text("ForumDirPath", "C:\\ORV\\MSGS").Flag("NetForum", 'x').bytes(),
       "forum 1 (Forum 1): ForumDirPath \"C:\\ORV\" -> \"C:\\ORV\\MSGS\"\n"
       "forum 1 (Forum 1): NetForum \"\" -> x\n"},
      {"a text holding quotes", RecordBuilder(1).Text("MessageFileName", "A\"B").bytes(),
       RecordBuilder(1).Text("MessageFileName", "\" -> \"").bytes(),
       "forum 1 (Forum 1): MessageFileName \"A\\\"B\" -> \"\\\" -> \\\"\"\n"},
      {"bytes that read the same", RecordBuilder(1).Raw(178, std::string(">\0\0\0", 4)).bytes(),
       RecordBuilder(1).Text("QuoteCharacter", ">").bytes(),
       "forum 1 (Forum 1): QuoteCharacter \">\" -> \">\" (bytes 3E 00 00 00 -> 3E 20 20 00)\n"},
      {"the reserved bytes", RecordBuilder(1).bytes(), RecordBuilder(1).Raw(190, "x").bytes(),
       "forum 1 (Forum 1): the 17 reserved bytes from offset 182 differ\n"},
      {"records only one file holds", MakeForumData(1), MakeForumData(3),
       "forum 2 (Forum 2): only in " + now + "\nforum 3 (Forum 3): only in " + now + "\n"},
      {"fewer records in the new file", MakeForumData(2), MakeForumData(1),
       "forum 2 (Forum 2): only in " + old + "\n"},
      {"bytes after the last whole record", MakeForumData(1) + "ab", MakeForumData(1),
       "the end of the files: " + old + " has 2 bytes after its 1 whole record, " + now +
           " 0 bytes after its 1 whole record\n"},
      {"other bytes after the last whole record", MakeForumData(1) + "ab", MakeForumData(1) + "ac",
       "the end of the files: the 2 bytes after the 1 whole record differ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = Diff(c.before, c.after);
    // Like the usual diff, the exit status is 0 for no difference and 1 for some, so the expected
    // status follows from whether output is expected.
    EXPECT_EQ(run.status, c.out.empty() ? 0 : 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(DiffTest, FilesOfManyBlocksAreComparedWhole) {
  // More records than one block of the reader holds, a change in the last.
  std::string before = MakeForumData(5000);
  std::string after = before;
  // Forum 5000 has index 4999, so its record starts at 4999 * 213 = 1,064,787. One byte replaces
  // one byte; a replacement of another length would move what follows and no longer be a change of
  // one field.
  after.replace(4999 * RecordSize + Field("AllowHandles").offset, 1, "Y");
  // The new file also gets a record 5001, so the end of the shorter file is met just after the
  // changed record.
  const ToolRun run = Diff(before, after + RecordBuilder(5001).bytes());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "forum 5000 (Forum 5000): AllowHandles N -> Y\nforum 5001 (Forum 5001): only in " +
                root_ / "new.dat" + "\n");
}

// Status 2 is kept apart from 1, so a script can tell a failed comparison from files that differ.
// Nothing may appear on standard output, since a partial listing could pass for a result.
TEST_F(DiffTest, AFileThatCannotBeReadIsExitStatusTwo) {
  WriteWholeFile(root_ / "old.dat", MakeForumData(1));
  std::filesystem::create_directory(root_ / "dir");
  ToolRun run = Run({"diff", root_ / "old.dat", root_ / "none.dat"}, false);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quorbis diff: cannot read " + root_ / "none.dat" + ": File not found\n");
  // The unreadable file is now the first one named; the message gives the path at fault, whichever
  // side it is on.
  run = Run({"diff", root_ / "dir", root_ / "old.dat"}, false);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis diff: cannot read " + root_ / "dir" + ": Is a directory\n");
  ::mkfifo((root_ / "pipe").c_str(), 0644);
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a diff
  // that simply opened it would hang the test.
  run = Run({"diff", root_ / "old.dat", root_ / "pipe"}, false);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis diff: cannot read " + root_ / "pipe" + ": not a regular file\n");
}

// Forum data files and exports on either side, each line of the output and
// the exit status.
TEST_F(DiffTest, ComparesExportsAndForumDataFilesFieldByField) {
  // The board's second forum has a name of its own, so the lines below show that names come from
  // the data and are not built from the number.
  WriteBoard(RecordBuilder(1).bytes() + RecordBuilder(2).Text("ForumName", "New Users").bytes() +
             RecordBuilder(3).bytes());
  const std::string csv = root_ / "forums.csv";
  const std::string json = root_ / "forums.JSON";
  // These are assertions because the copies and cases below need both exports to exist.
  ASSERT_EQ(Run({"export", "--output", csv}).status, 0);
  ASSERT_EQ(Run({"export", "--output", json}).status, 0);
  // The export's own header tells it without its name's ending.
  std::filesystem::copy_file(csv, root_ / "csv-export");
  std::filesystem::copy_file(json, root_ / "json-export");
  WriteWholeFile(root_ / "changed.dat",
                 RecordBuilder(1).bytes() + RecordBuilder(2)
                                                .Text("ForumName", "New Users")
                                                .Flag("KeepUploadsPrivate", 'Y')
                                                .Integer("LevelToJoin", 20)
                                                .bytes());
  // Two stray bytes follow the three whole records. An export has no place for such bytes, so they
  // can only be reported for the data file.
  WriteWholeFile(root_ / "tail.dat", ForumData() + "ab");
  // The rows are out of order and most columns are left out: forums are matched by Number, not by
  // their place in the file, and a column that is absent is not taken as a change.
  WriteWholeFile(root_ / "few.csv", "Number,ForumName,LevelToJoin\n2,New Users,20\n1,Forum 1,0\n");
  WriteWholeFile(root_ / "few.json",
                 "[{\"Number\": 3, \"ForumName\": \"Forum 3\", \"NetForum\": \"Y\"}]");
  struct Case {
    std::string old;
    std::string now;
    std::string out;
    std::string err;
    int status;
  };
  // Against the data file, few.csv differs in forum 2's LevelToJoin, 20 against 0, and lacks forum
  // 3; its missing columns are passed over without a note. The two short exports share no forum,
  // so forums 1, 2 and 3 are each listed for the one side that has them, in order of number. There
  // the fields given by one export alone are named on standard error, and standard output keeps to
  // the differences.
  const Case cases[] = {
      {forumData_, csv, "", "", 0},
      {csv, json, "", "", 0},
      {root_ / "csv-export", root_ / "json-export", "", "", 0},
      {json, forumData_, "", "", 0},
      {csv, root_ / "changed.dat",
       "forum 2 (New Users): KeepUploadsPrivate N -> Y\n"
       "forum 2 (New Users): LevelToJoin 0 -> 20\n"
       "forum 3 (Forum 3): only in " +
           csv + "\n",
       "", 1},
      {root_ / "few.csv", forumData_,
       "forum 2 (New Users): LevelToJoin 20 -> 0\nforum 3 (Forum 3): only in " + forumData_ + "\n",
       "", 1},
      {root_ / "few.json", root_ / "few.csv",
       "forum 1 (Forum 1): only in " + root_ / "few.csv" + "\nforum 2 (New Users): only in " +
           root_ / "few.csv" + "\nforum 3 (Forum 3): only in " + root_ / "few.json" + "\n",
       "quorbis diff: not compared, as only " + root_ / "few.json" +
           " has them: NetForum\nquorbis diff: not compared, as only " + root_ / "few.csv" +
           " has them: LevelToJoin\n",
       1},
      {root_ / "tail.dat", json,
       "the end of " + root_ / "tail.dat" + ": 2 bytes after its 3 whole records\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old + " " + c.now);
    const ToolRun run = Run({"diff", c.old, c.now}, false);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

// Files that are neither a forum data file nor an export are refused, not
// compared byte by byte as records.
TEST_F(DiffTest, RefusesTheConfigurationShortFilesAndFaultyExports) {
  // The inputs fail for different reasons. The file vivedi.cnf holds two good forum records and is
  // still refused, so its name decides, in upper or lower case. In twice.csv the second number has
  // a space before it and still counts as forum 1. In column.csv the repeated field name differs
  // in case alone and still counts as the same field.
  WriteWholeFile(root_ / "short.dat", std::string(100, 'x'));
  WriteWholeFile(root_ / "empty", "");
  WriteWholeFile(root_ / "vivedi.cnf", MakeForumData(2));
  WriteWholeFile(root_ / "odd.csv", "Number,Colour\n1,red\n");
  WriteWholeFile(root_ / "twice.csv", "Number,LevelToJoin\n1,0\n 1,5\n");
  WriteWholeFile(root_ / "column.csv", "Number,LevelToJoin,leveltojoin\n1,0,5\n");
  WriteWholeFile(root_ / "zero.json", "[{\"Number\": 0}]");
  WriteWholeFile(root_ / "broken.json", "[{\"Number\": 1,}]");
  const std::string data = forumData_;
  struct Case {
    std::string file;
    std::string err;
  };
  // Columns count from 1 and point at the start of the faulty value. In column.csv, "Number,"
  // takes 7 characters and "LevelToJoin," 12, so the second LevelToJoin starts at column 20. In
  // zero.json the 0 is the 13th character.
  const Case cases[] = {
      {boardDir_ + "/VIVEDI.CNF", boardDir_ + "/VIVEDI.CNF is the board's configuration; diff "
                                              "compares forum data files and exports"},
      {root_ / "vivedi.cnf", root_ / "vivedi.cnf" + " is the board's configuration; diff "
                                                    "compares forum data files and exports"},
      {root_ / "short.dat", root_ / "short.dat" + " is shorter than one forum record (100 bytes "
                                                  "of 213), so it is no forum data file"},
      {root_ / "empty", root_ / "empty" + " is shorter than one forum record (0 bytes of 213), so "
                                          "it is no forum data file"},
      {root_ / "odd.csv", root_ / "odd.csv" + ": line 1, column 8: the header names \"Colour\", "
                                              "which is no field of a forum record"},
      {root_ / "twice.csv", root_ / "twice.csv" + ": line 3, column 1: forum 1 is given twice"},
      {root_ / "column.csv",
       root_ / "column.csv" + ": line 1, column 20: the header names LevelToJoin twice"},
      {root_ / "zero.json", root_ / "zero.json" + ": line 1, column 13: \"0\" is no forum number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each file is tried as the old and as the new side against good data, and the message must be
    // the same both times.
    for (const bool first : {true, false}) {
      const ToolRun run = Run({"diff", first ? c.file : data, first ? data : c.file}, false);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "quorbis diff: " + c.err + "\n");
      EXPECT_EQ(run.status, 2);
    }
  }
  // The comma before the closing brace is not valid JSON. Only the start of the message is
  // checked, so the exact column and the wording of the syntax error may change without breaking
  // this test.
  const ToolRun run = Run({"diff", root_ / "broken.json", data}, false);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("quorbis diff: " + root_ / "broken.json" + ": line 1, column "))
      << run.err;
}

// One JSON object per change, the same from diff and from the dry runs of
// set and import; their summary goes to standard error.
TEST_F(DiffTest, JsonGivesTheChangesAsObjects) {
  // The one object that diff, set and import must all print for the same change. Keeping it in one
  // string makes sure that their output cannot drift apart unnoticed.
  const std::string change =
      "  {\n    \"forum\": 2,\n    \"field\": \"KeepUploadsPrivate\",\n    \"old\": \"N\",\n"
      "    \"new\": \"Y\"\n  }";
  const std::string changed = RecordBuilder(1).bytes() +
                              RecordBuilder(2).Flag("KeepUploadsPrivate", 'Y').bytes() +
                              RecordBuilder(3).bytes();
  // Three ways to the same change of forum 2: a whole data file for diff, a two-column import, and
  // the set command's arguments in the cases below.
  WriteWholeFile(root_ / "changed.dat", changed);
  WriteWholeFile(root_ / "import.csv", "Number,KeepUploadsPrivate\n2,Y\n");
  // One whole record and a single byte 01 after it, which the last case expects as the old value
  // "01" with neither forum nor field.
  WriteWholeFile(root_ / "one.dat", RecordBuilder(1).bytes() + "\x01");
  WriteWholeFile(root_ / "nul.dat", RecordBuilder(1).Raw(178, std::string(">\0\0\0", 4)).bytes());
  WriteWholeFile(root_ / "blank.dat", RecordBuilder(1).Text("QuoteCharacter", ">").bytes());
  WriteWholeFile(root_ / "one.csv", "Number,LevelToJoin\n1,0\n2,7\n");
  struct Case {
    std::vector<std::string> command;
    std::string out;
    std::string err;
    int status;
  };
  // A diff that finds changes exits with 1, but a dry run of set or import exits with 0, as
  // listing changes is what it was asked for. Setting a field to the value it already has gives an
  // empty array, not empty output, so the result still parses as JSON. Without --dry-run, --json
  // is refused before anything is written. In the last case forum 2 has one entry, since
  // LevelToJoin is the only field one.csv gives besides the number.
  const Case cases[] = {
      {{"diff", "--json", forumData_, root_ / "changed.dat"}, "[\n" + change + "\n]\n", "", 1},
      {{"diff", forumData_, forumData_, "--json"}, "[]\n", "", 0},
      // Values that read the same: their bytes in hexadecimal.
      {{"diff", "--json", root_ / "nul.dat", root_ / "blank.dat"},
       "[\n  {\n    \"forum\": 1,\n    \"field\": \"QuoteCharacter\",\n"
       "    \"old\": \"3E 00 00 00\",\n    \"new\": \"3E 20 20 00\"\n  }\n]\n",
       "",
       1},
      {{"set", "2", "KeepUploadsPrivate=Y", "--dry-run", "--json", "--board", boardDir_},
       "[\n" + change + "\n]\n",
       "1 change in 1 forum (a dry run: nothing was written)\n",
       0},
      {{"set", "2", "KeepUploadsPrivate=N", "--dry-run", "--json", "--board", boardDir_},
       "[]\n",
       "0 changes\n",
       0},
      {{"import", root_ / "import.csv", "--json", "--dry-run", "--board", boardDir_},
       "[\n" + change + "\n]\n",
       "1 change in 1 forum (a dry run: nothing was written)\n",
       0},
      {{"set", "2", "KeepUploadsPrivate=Y", "--json", "--board", boardDir_},
       "",
       "quorbis set: --json lists the changes of a dry run: give --dry-run too\n"
       "Usage: quorbis set SELECTION FIELD=VALUE... [--board DIR] [--json] [--dry-run]\n"
       "        [--strict] [--wait SECONDS]\n"
       "Try 'quorbis set --help'.\n",
       2},
      // A forum only one side holds: each of its values against null; the
      // bytes after the last whole record in hexadecimal.
      {{"diff", "--json", root_ / "one.dat", root_ / "one.csv"},
       "[\n  {\n    \"forum\": 2,\n    \"field\": \"LevelToJoin\",\n    \"old\": null,\n"
       "    \"new\": \"7\"\n  },\n  {\n    \"forum\": null,\n    \"field\": null,\n"
       "    \"old\": \"01\",\n    \"new\": null\n  }\n]\n",
       "",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command[1]);
    const ToolRun run = Run(c.command, false);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
  // The board must hold its first three records still: the set and import cases are dry runs, or
  // refused.
  EXPECT_EQ(ForumData(), MakeForumData(3));
}

class RestoreTest : public ToolTest {
 protected:
  // Gives the path of a backup beside the forum data file. The name has a fixed 0 and then the
  // number, so it fits 1 to 9, the range that restore accepts.
  std::string Backup(int number) const { return boardDir_ + "/forum.b0" + std::to_string(number); }
};

TEST_F(RestoreTest, PutsTheBackupBackWithTheSafeSaveWhichKeepsWhatItReplaces) {
  // Three contents that differ from one another, so that after the shift each file can be told by
  // its bytes. The older one has forum 1's NetForum changed and the other records as they were.
  const std::string current = MakeForumData(3);
  const std::string older =
      RecordBuilder(1).Flag("NetForum", 'Y').bytes() + MakeForumData(3).substr(RecordSize);
  const std::string oldest = MakeForumData(2);
  WriteWholeFile(Backup(1), older);
  WriteWholeFile(Backup(2), oldest);
  ::chmod(forumData_.c_str(), 0640);

  // A restore is a save: the file takes its time, not the backup's.
  const struct timespec longAgo[2] = {{727056000, 0}, {727056000, 0}};  // January 1993
  ::utimensat(AT_FDCWD, Backup(1).c_str(), longAgo, 0);

  // Without a number, restore takes backup 1, the newest.
  ToolRun run = Run({"restore"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "C:\\ORV\\FORUM.DAT restored from forum.b01; the file it replaced is now "
            "forum.b01\n");
  EXPECT_EQ(ForumData(), older);
  struct stat info {};
  ::stat(forumData_.c_str(), &info);
  // The mask drops the file type and keeps the permission bits. The restored file must have the
  // 0640 of the file it replaced.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_GT(info.st_mtim.tv_sec, longAgo[1].tv_sec);
  // The backups shifted: what was replaced is the newest, the rest one older.
  EXPECT_EQ(ReadWholeFile(Backup(1)), current);
  // The backup just restored has itself moved from 1 to 2, so its contents are now in both the
  // forum data file and forum.b02.
  EXPECT_EQ(ReadWholeFile(Backup(2)), older);
  EXPECT_EQ(ReadWholeFile(Backup(3)), oldest);

  // The oldest contents began as backup 2 and are number 3 since the first restore: a number means
  // a place in the row, not a fixed file. This save shifts the backups again, so the chosen one
  // has to be read before that.
  run = Run({"restore", "3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ForumData(), oldest);
}

// Calls RunTool directly with a context of its own instead of going through Run. The message then
// has no second half, as the replaced file goes to no backup.
TEST_F(RestoreTest, WithoutBackupsKeptTheReplacedFileIsNotKept) {
  WriteWholeFile(Backup(1), MakeForumData(1));
  StringSink out;
  StringSink err;
  ToolContext context{programDir_, drives_, out, err, 0, 0};
  const std::vector<std::string_view> words{"--board", boardDir_};
  EXPECT_EQ(RunTool(ToolCommand::Restore, words, context), 0) << err.text();
  EXPECT_EQ(out.text(), "C:\\ORV\\FORUM.DAT restored from forum.b01\n");
  EXPECT_EQ(ForumData(), MakeForumData(1));
  // Had the backups shifted, the old forum.b01 would be here now.
  EXPECT_FALSE(std::filesystem::exists(Backup(2)));
}

// A well-formed number with no backup behind it gives status 1, while a number outside 1 to 9 is a
// usage error and gives 2.
TEST_F(RestoreTest, AMissingBackupOrABadNumberIsRefused) {
  const std::string before = ForumData();
  ToolRun run = Run({"restore"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorbis restore: there is no backup 1 of C:\\ORV\\FORUM.DAT (forum.b01), nor any "
            "other; nothing was written\n");
  // With a backup under 2 alone, the default is still 1: restore does not move on to the next one
  // there is. The 2 in the message is that backup's number, not a count.
  WriteWholeFile(Backup(2), MakeForumData(1));
  run = Run({"restore"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorbis restore: there is no backup 1 of C:\\ORV\\FORUM.DAT (forum.b01); the "
            "backups there are 2; nothing was written\n");
  // The -- ends the options, so that -1 is read as an argument and reaches the number check. For
  // the same reason --board has to stand before it.
  for (const char* number : {"0", "10", "x", "-1"}) {
    run = Run({"restore", "--board", boardDir_, "--", number}, false);
    EXPECT_EQ(run.status, 2) << number;
    EXPECT_EQ(run.err, "quorbis restore: \"" + std::string(number) +
                           "\" is no backup number; backups are numbered 1 (the newest) to 9\n");
  }
  EXPECT_EQ(ForumData(), before);
}

// What is under a backup's name but is no forum data file the board wrote
// is refused, said for what it is, and nothing changes: a pipe is not
// waited on, a link not followed.
TEST_F(RestoreTest, ABackupThatIsNoWholeForumDataFileIsRefused) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  };
  // Each case makes its file through a function, run when its turn comes, because all of them use
  // the same name. The 500 bytes are two whole records, 426 bytes, and 74 bytes of a third.
  const Case cases[] = {
      {"an empty file", [&] { WriteWholeFile(Backup(1), ""); }, "forum.b01 is empty"},
      {"a part of a record", [&] { WriteWholeFile(Backup(1), MakeForumData(3).substr(0, 500)); },
       "forum.b01 holds 500 bytes, which is not a whole number of 213-byte records"},
      {"a pipe", [&] { ::mkfifo(Backup(1).c_str(), 0644); }, "forum.b01 is not a regular file"},
      {"a directory", [&] { std::filesystem::create_directory(Backup(1)); },
       "forum.b01 is not a regular file"},
      {"a symbolic link",
       [&] {
         WriteWholeFile(root_ / "elsewhere", MakeForumData(1));
         std::filesystem::create_symlink(root_ / "elsewhere", Backup(1));
       },
       "forum.b01 is a symbolic link, which is refused as a backup"},
  };
  const std::string before = ForumData();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the last case left, which may be a directory, a pipe or a link. For a link, the
    // link itself is removed and not the file it leads to.
    std::filesystem::remove_all(Backup(1));
    c.make();
    const ToolRun run = Run({"restore"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quorbis restore: " + c.message + "; nothing was written\n");
    EXPECT_EQ(ForumData(), before);
    // A refusal must come before the backups shift, or forum.b01 would have moved here.
    EXPECT_FALSE(std::filesystem::exists(Backup(2)));
  }
}

// Saving the same contents again would push the backups down and use up a place for a copy of what
// is there already. The command counts this as success, with status 0, and says that nothing was
// written.
TEST_F(RestoreTest, ABackupAlreadyInPlaceShiftsNoBackup) {
  WriteWholeFile(Backup(1), ForumData());
  WriteWholeFile(Backup(2), MakeForumData(1));
  const ToolRun run = Run({"restore"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "C:\\ORV\\FORUM.DAT is already the same as forum.b01; nothing was written\n");
  EXPECT_EQ(ReadWholeFile(Backup(1)), MakeForumData(3));
  EXPECT_EQ(ReadWholeFile(Backup(2)), MakeForumData(1));
  EXPECT_FALSE(std::filesystem::exists(Backup(3)));
}

// A lost forum data file is what a restore is for: it is made again, with
// the backup's mode, and the backups stay as they are.
TEST_F(RestoreTest, AMissingForumDataFileIsMadeAgainFromTheBackup) {
  // The backup is number 2, with no number 1, so a newly made forum.b01 would show that the
  // restore had shifted something.
  WriteWholeFile(Backup(2), MakeForumData(2));
  ::chmod(Backup(2).c_str(), 0640);
  std::filesystem::remove(forumData_);
  ToolRun run = Run({"restore", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "C:\\ORV\\FORUM.DAT, which was missing, made again from forum.b02\n");
  EXPECT_EQ(ForumData(), MakeForumData(2));
  struct stat info {};
  ::stat(forumData_.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadWholeFile(Backup(2)), MakeForumData(2));
  // There was no file to replace, so no new backup is made.
  EXPECT_FALSE(std::filesystem::exists(Backup(1)));

  // A name that is a link leading nowhere is not made through.
  std::filesystem::remove(forumData_);
  // The link's target does not exist. Writing through the link would create a file outside the
  // board directory, which the last check rules out.
  std::filesystem::create_symlink(root_ / "gone.dat", forumData_);
  run = Run({"restore", "2"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("quorbis restore: cannot find the forum data file ")) << run.err;
  EXPECT_FALSE(std::filesystem::exists(root_ / "gone.dat"));
}

// A file named with --file may be anybody's and open to every account: a
// forum data file made again from it takes the newest backup's mode, or,
// without backups, is made as any new file is, 0666 less the umask.
TEST_F(RestoreTest, AForumDataFileMadeAgainFromANamedFileTakesNotItsMode) {
  const std::string named = root_ / "open.dat";
  WriteWholeFile(named, MakeForumData(2));
  ASSERT_EQ(::chmod(named.c_str(), 0666), 0);
  struct Case {
    const char* what;
    std::vector<mode_t> backups;  // the modes of B01, B02, ...
    mode_t mode;
  };
  // Without backups the mode is 0666 less the umask 027, that is 0640. With backups it is the 0600
  // of forum.b01, not the 0644 of forum.b02. Neither result is the named file's own 0666.
  const Case cases[] = {{"no backup", {}, 0640}, {"backups", {0600, 0644}, 0600}};
  // Set for the whole loop so the result does not depend on the umask the tests are started with.
  // The modes set with chmod below are not affected by it.
  const UmaskScope mask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string upper = boardDir_ + "/FORUM.DAT";
    // Both spellings are removed before each case, so that afterwards the one that exists is the
    // one this restore made.
    std::filesystem::remove(forumData_);
    std::filesystem::remove(upper);
    for (int number = 1; number <= 2; ++number) std::filesystem::remove(Backup(number));
    // The list counts from 0 and backups from 1: the first mode goes to forum.b01, the newest.
    for (size_t at = 0; at < c.backups.size(); ++at) {
      WriteWholeFile(Backup(static_cast<int>(at) + 1), MakeForumData(1));
      ::chmod(Backup(static_cast<int>(at) + 1).c_str(), c.backups[at]);
    }
    const ToolRun run = Run({"restore", "--file", named});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "C:\\ORV\\FORUM.DAT, which was missing, made again from " + named + "\n");
    // Under the configuration's spelling where no backup is in lower case.
    const std::string made = std::filesystem::exists(forumData_) ? forumData_ : upper;
    EXPECT_EQ(ReadWholeFile(made), MakeForumData(2));
    struct stat info {};
    ::stat(made.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
  }
}

TEST_F(RestoreTest, WhileTheBoardIsLockedNothingIsRestored) {
  WriteWholeFile(Backup(1), MakeForumData(1));
  // The test's own process takes the lock, so the process number in the message is that of the
  // test. The lock has to be in place before restore runs.
  const BoardLock editor = BoardLock::Take(boardDir_);
  const std::string before = ForumData();
  const ToolRun run = Run({"restore"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorbis restore: the board is being edited (process " +
                         std::to_string(::getpid()) + "); nothing was written\n");
  EXPECT_EQ(ForumData(), before);
}

// The edits the editor kept after a save that did not happen, or any forum
// data file the sysop names, go in place through the same save.
TEST_F(RestoreTest, AKeptCopyOrAnyForumDataFileIsSavedWithFile) {
  const std::string current = ForumData();
  const std::string edited =
      RecordBuilder(1).Flag("NetForum", 'Y').bytes() + MakeForumData(3).substr(RecordSize);
  // The kept copy lies in the board directory but is not one of the numbered backups, so it can be
  // reached through --file alone.
  const std::string kept = boardDir_ + "/TMPFORUM.SAV";
  WriteWholeFile(kept, edited);

  ToolRun run = Run({"restore", "--file", kept});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "C:\\ORV\\FORUM.DAT restored from " + kept +
                         "; the file it replaced is now forum.b01\n");
  EXPECT_EQ(ForumData(), edited);
  // A restore from a named file makes a backup as one from a number does, so it can be undone in
  // the same way.
  EXPECT_EQ(ReadWholeFile(Backup(1)), current);
  // The kept copy is the sysop's to remove.
  EXPECT_EQ(ReadWholeFile(kept), edited);

  // Elsewhere, and refused as a backup would be.
  const std::string other = root_ / "other.dat";
  WriteWholeFile(other, MakeForumData(3).substr(0, 100));
  run = Run({"restore", "--file", other});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis restore: " + other +
                         " holds 100 bytes, which is not a whole number of 213-byte records; "
                         "nothing was written\n");
  run = Run({"restore", "--file", root_ / "none.dat"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis restore: cannot read " + root_ / "none.dat" +
                         ": File not found; nothing was written\n");
  // The two name different sources, so the command refuses to choose between them. That is a usage
  // error with status 2, and the forum data file keeps the edits restored above.
  run = Run({"restore", "2", "--file", kept});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis restore: give a backup number or --file PATH, not both\n");
  EXPECT_EQ(ForumData(), edited);
}

TEST_F(RestoreTest, ADryRunListsTheChangesAsDiffDoesAndWritesNothing) {
  const std::string current = ForumData();
  // Two records, the first with NetForum changed. Against the board's three this gives one changed
  // field and one forum that would be lost.
  const std::string older =
      RecordBuilder(1).Flag("NetForum", 'Y').bytes() + MakeForumData(2).substr(RecordSize);
  WriteWholeFile(Backup(1), older);
  const std::string kept = boardDir_ + "/TMPFORUM.SAV";
  WriteWholeFile(kept, older);
  struct Case {
    std::vector<std::string> arguments;
    std::string name;
  };
  // Both cases see the same board, as neither writes; only the source's name in the last line
  // differs.
  const Case cases[] = {{{"restore", "--dry-run"}, "forum.b01"},
                        {{"restore", "--file", kept, "--dry-run"}, kept}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Run(c.arguments);
    // A dry run that finds changes is a success, unlike diff, which gives 1 for them.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "forum 1 (Forum 1): NetForum N -> Y\nforum 3 (Forum 3): only in "
              "C:\\ORV\\FORUM.DAT\nC:\\ORV\\FORUM.DAT would be restored from " +
                  c.name + " (a dry run: nothing was written)\n");
    EXPECT_EQ(ForumData(), current);
    EXPECT_EQ(ReadWholeFile(Backup(1)), older);
    EXPECT_FALSE(std::filesystem::exists(Backup(2)));
  }
  // The same lines as diff gives for the two files.
  const ToolRun diff = Run({"diff", forumData_, Backup(1)}, false);
  EXPECT_EQ(diff.out,
            "forum 1 (Forum 1): NetForum N -> Y\nforum 3 (Forum 3): only in " + forumData_ + "\n");
}

// restore --list: each backup with its number, time, size and how many
// forums differ from the forum data file; it writes nothing.
TEST_F(RestoreTest, ListShowsEachBackupAndHowManyForumsDiffer) {
  // Works out the time column from the file itself, as local time, since the time a backup is
  // written at cannot be fixed in the expected text.
  const auto stamped = [](const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    char text[32];
    struct tm local {};
    ::localtime_r(&info.st_mtim.tv_sec, &local);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text);
  };
  const std::string current = ForumData();
  const std::string none = "there are no backups of C:\\ORV\\FORUM.DAT\n";
  // No backups to list is an answer and not an error, so the status is 0.
  ToolRun run = Run({"restore", "--list"});
  EXPECT_EQ(run.out, none);
  EXPECT_EQ(run.status, 0);

  WriteWholeFile(Backup(1), current);
  // This backup has forum 2 changed and no forum 3; a missing forum counts as one that differs,
  // which makes two.
  WriteWholeFile(Backup(2),
                 RecordBuilder(1).bytes() + RecordBuilder(2).Flag("NetForum", 'Y').bytes());
  WriteWholeFile(Backup(3), current + "xy");
  // Built after the three files are written, since it reads their times. The sizes are 3 * 213 =
  // 639, 2 * 213 = 426 and 639 + 2 = 641 bytes.
  const std::string listed =
      "1  forum.b01  " + stamped(Backup(1)) + "  639 bytes  the same as C:\\ORV\\FORUM.DAT\n" +
      "2  forum.b02  " + stamped(Backup(2)) + "  426 bytes  2 forums differ\n" + "3  forum.b03  " +
      stamped(Backup(3)) + "  641 bytes  only the bytes after the last whole record differ\n";
  run = Run({"restore", "--list"});
  EXPECT_EQ(run.out, listed);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // It reads only: it runs while the board is locked.
  {
    const BoardLock editor = BoardLock::Take(boardDir_);
    // Makes sure that the lock is really held; if it were not, the next check would prove nothing.
    ASSERT_TRUE(editor.held());
    EXPECT_EQ(Run({"restore", "--list"}).out, listed);
  }
  EXPECT_EQ(ForumData(), current);

  // With nothing to compare against, the listing leaves out its last column and says first that
  // the file is missing.
  std::filesystem::remove(forumData_);
  run = Run({"restore", "--list"});
  EXPECT_EQ(run.out,
            "C:\\ORV\\FORUM.DAT is missing; restore makes it again from a backup\n"
            "1  forum.b01  " +
                stamped(Backup(1)) + "  639 bytes\n" + "2  forum.b02  " + stamped(Backup(2)) +
                "  426 bytes\n" + "3  forum.b03  " + stamped(Backup(3)) + "  641 bytes\n");
  EXPECT_EQ(run.status, 0);

  const std::string refused =
      "quorbis restore: --list takes no backup number, --file or --dry-run\n";
  // The first list spells out its type so that the loop can deduce what it runs over; the others
  // are then converted to it.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"restore", "--list", "2"},
                                                {"restore", "--list", "--dry-run"},
                                                {"restore", "--list", "--file", Backup(1)}}) {
    run = Run(words);
    EXPECT_EQ(run.err, refused);
    EXPECT_EQ(run.status, 2);
  }
}

// What a killed save left, the copy it was writing and the file it had
// kept, is the next save's to sweep: a dry run, which writes nothing, leaves
// the board directory as it found it, without a lock file made either.
TEST_F(RestoreTest, ADryRunLeavesWhatAKilledSaveLeft) {
  WriteWholeFile(Backup(1), MakeForumData(1));
  const std::string named = root_ / "named.dat";
  WriteWholeFile(named, MakeForumData(2));
  const std::string copy = boardDir_ + "/" + FreshTemporaryName("forum.dat");
  const std::string kept = boardDir_ + "/.forum.dat.old-AbCdEf";
  // Checks that the name made up here has the form of a kept file. Otherwise the sweep at the end
  // would rightly leave it alone, and the failure would point at the wrong place.
  ASSERT_TRUE(IsKeptFileName(NameOf(kept), "forum.dat"));
  WriteWholeFile(copy, MakeForumData(2));
  WriteWholeFile(kept, MakeForumData(2));
  // Each name with its size.
  const auto listing = [&] {
    // A new file, such as a lock file, shows up as an extra name, and a removed or resized one as
    // a difference too. Entries that are not regular files count as 0.
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : std::filesystem::directory_iterator(boardDir_)) {
      files[entry.path().filename()] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return files;
  };
  const std::map<std::string, uintmax_t> before = listing();
  // The second has no backup 2 to read and is refused with status 1. It is here because a dry run
  // that fails must leave the directory alone as well, which is why the check below rules out just
  // status 2.
  const std::vector<std::string> dryRuns[] = {{"restore", "--dry-run"},
                                              {"restore", "2", "--dry-run"},
                                              {"restore", "--file", named, "--dry-run"}};
  for (const std::vector<std::string>& arguments : dryRuns) {
    SCOPED_TRACE(arguments[1]);
    const ToolRun run = Run(arguments);
    EXPECT_NE(run.status, 2) << run.err;
    EXPECT_EQ(listing(), before);
  }
  // The same restore, not dry, sweeps them first.
  const ToolRun run = Run({"restore"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace quorbis::testing
