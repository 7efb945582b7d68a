/*
 * Runs the set command against a board on disk and compares the exit status, both outputs and the
 * forum data file byte for byte. The SetTest cases cover how values are taken over, what happens
 * to bytes past the configured forums, dry runs, refusals, and a board that is locked or changed
 * by another program. Most go through the fixture's Run; one steps through ToolBoard by hand, to
 * get a foreign write in between the read and the save. The ChangeFindingsTest cases then start
 * from a board that already has an error and check that only what a change adds to check's report
 * is warned of, or refused under --strict.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/board_lock.h"
#include "tool_fixture.h"
#include "tools/board/tool_board.h"

namespace quorbis::testing {
namespace {

class SetTest : public ToolTest {
 protected:
  // The host directory of drive C:.
  std::string CDrive() const { return root_ / "C"; }

  void SetUp() override {
    ToolTest::SetUp();
    // Four forums, of which only forum 2 has the flag set already: tests that set it again count
    // on no change being reported there.
    WriteBoard(RecordBuilder(1).bytes() + RecordBuilder(2).Flag("KeepUploadsPrivate", 'Y').bytes() +
               RecordBuilder(3).bytes() + RecordBuilder(4).bytes());
  }
};

// The values are given in a form other than the stored one: "y" becomes Y, " 4 0 " becomes 40, and
// the path is put in capitals while its '/' stays.
TEST_F(SetTest, SetsEveryForumOfTheSelectionAsTheDialogWould) {
  const std::string before = ForumData();
  const ToolRun run = Run(
      {"set", "1-3", "keepuploadsprivate=y", "MaxMessageLines= 4 0 ", "ForumDirPath=c:/orv/msgs"});
  EXPECT_EQ(run.status, 0) << run.err;
  // What check says of the '/' is said for each forum, and does not stop the save.
  std::string warnings;
  // The warnings quote the path in capitals, so it is the value as stored that is judged, not the
  // one typed.
  for (int forum = 1; forum <= 3; ++forum) {
    warnings += "warning: the change adds to check's report: warning: forum " +
                std::to_string(forum) + " (Forum " + std::to_string(forum) +
                "): ForumDirPath \"C:/ORV/MSGS\" is written with \"/\", which DOS programs may "
                "not take for a separator; write \"\\\" instead\n";
  }
  EXPECT_EQ(run.err, warnings);
  // Forum 2's flag is already Y: not a change there.
  EXPECT_EQ(run.out,
            "8 changes in 3 forums saved to C:\\ORV\\FORUM.DAT (the file it replaced is kept as "
            "forum.b01)\n");
  // Builds a forum's record as it should be after the save. Three assignments in three forums
  // would be 9 changes; forum 2's flag takes one away, which gives the 8 above, yet its other two
  // keep it among the 3 forums.
  const auto edited = [](int forum, bool flag) {
    RecordBuilder record(forum);
    if (flag) record.Flag("KeepUploadsPrivate", 'Y');
    return record.Integer("MaxMessageLines", 40).Text("ForumDirPath", "C:/ORV/MSGS").bytes();
  };
  // Forum 4 is outside the selection, so its record must come through from the old content
  // unchanged.
  EXPECT_EQ(ForumData(),
            edited(1, true) + edited(2, true) + edited(3, true) + before.substr(3 * RecordSize));
}

// Only the configured forums' records are held; whatever the file holds past
// them (more records, odd bytes, much more than a copy's block) is saved as
// it was, and a file that ends early is made whole up to the forum set.
TEST_F(SetTest, TheBytesPastTheForumsAreSavedAsTheyWere) {
  std::string beyond;
  // The letters repeat every 23 bytes. No power of two is a multiple of 23, so a block of such a
  // size that is lost or written twice shifts the pattern and the comparison fails.
  for (int i = 0; i < 300000; ++i) beyond += static_cast<char>('a' + i % 23);
  const std::string three = MakeForumData(3);
  struct Case {
    const char* what;
    std::string data;
  };
  const Case cases[] = {
      {"two records", three.substr(0, 2 * RecordSize)},
      {"two records and a part", three.substr(0, 2 * RecordSize + 100)},
      {"the forums' records", three},
      {"two records more and odd bytes", MakeForumData(5) + "tail"},
      {"more than a block past them", three + beyond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three forums are configured whatever the length of the data, so forum 3 can be set even
    // where the file ends before its record.
    WriteBoard(c.data, 3);
    const ToolRun run = Run({"set", "3", "MaxMessageLines=77"});
    EXPECT_EQ(run.status, 0) << run.err;
    // What the file has of the third record is kept and the rest filled with zeros: with "two
    // records and a part", 100 bytes stay and zeros follow up to RecordSize.
    std::string third =
        c.data.size() > 2 * RecordSize ? c.data.substr(2 * RecordSize, RecordSize) : std::string();
    third.resize(RecordSize, '\0');
    // 77 is 0x4d, stored in two bytes with the low one first. The length is given because the
    // second byte is a zero, at which a plain C string would end.
    third.replace(static_cast<size_t>(Field("MaxMessageLines").offset), 2, "\x4d\x00", 2);
    // Empty unless the file goes past the third record; for five records and "tail" it is two
    // records and four bytes.
    const std::string rest =
        c.data.size() > 3 * RecordSize ? c.data.substr(3 * RecordSize) : std::string();
    EXPECT_EQ(ForumData(), c.data.substr(0, 2 * RecordSize) + third + rest);
  }
}

// The bytes past the forums are not held, but they count for the
// changed-meanwhile rule: another program's change there is never saved over.
TEST_F(SetTest, AChangePastTheForumsSinceTheReadIsNeverSavedOver) {
  const std::string data = MakeForumData(5) + "tail";
  WriteBoard(data, 3);
  StringSink out;
  StringSink err;
  ToolContext context{programDir_, drives_, out, err, 0};
  // The steps are taken one at a time here, since a single Run would leave no moment for another
  // program's write between the read and the save.
  std::optional<ToolBoard> board = ToolBoard::Locate({"set", boardDir_}, context);
  // The order matters: the board is locked before it is read, and the && stops at the first step
  // that fails.
  ASSERT_TRUE(board && board->Lock() && board->Read(true));
  // Five records and a tail are in the file, but only the three configured forums' records are
  // held.
  EXPECT_EQ(board->data().bytes(), data.substr(0, 3 * RecordSize));
  // An edit of our own, so that there is something to save and the refusal below is not just a
  // save without changes.
  board->data().WriteField(2, Field("AllowHandles"), "Y");
  // In place: the same file, the same size, one byte other in the tail.
  std::string meanwhile = data;
  meanwhile.back() = 'L';
  {
    const FileDescriptor file(::open(forumData_.c_str(), O_WRONLY));
    // One byte is written at the last offset without truncating, so "tail" becomes "taiL" and the
    // length gives nothing away.
    ASSERT_EQ(::pwrite(file.get(), "L", 1, static_cast<off_t>(data.size() - 1)), 1);
  }
  // Only the held records are passed, and they do not contain the changed byte; the save has to
  // find the change in the rest of the file.
  EXPECT_EQ(board->Save(board->data().bytes()), 1);
  EXPECT_EQ(err.text(),
            "quorbis set: C:\\ORV\\FORUM.DAT was changed by another program since it was read; "
            "nothing was written\n");
  // The other program's byte is still there, and the edit of AllowHandles has not reached the
  // file.
  EXPECT_EQ(ForumData(), meanwhile);
}

// Blanks around the name and the value are dropped as import drops them;
// the selection keeps its rule: a blank in it is refused.
TEST_F(SetTest, BlanksAroundANameOrValueAreDroppedButNotInTheSelection) {
  ToolRun run = Run({"set", "1", "NetForum = Y"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ForumData().substr(0, RecordSize), RecordBuilder(1).Flag("NetForum", 'Y').bytes());
  // A malformed selection is a faulty command line and gives 2, while the unknown field name below
  // gives 1.
  run = Run({"set", " 1", "NetForum=N"});
  EXPECT_EQ(run.status, 2) << run.err;
  run = Run({"set", "1", "MaxMsgLines=5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("there is no field named \"MaxMsgLines\"; did you mean MaxMessageLines?"),
            std::string::npos)
      << run.err;
}

TEST_F(SetTest, ADryRunPrintsTheChangesInTheDiffsWordsAndWritesNothing) {
  const std::string before = ForumData();
  // Forum 2 has the flag already and gets one change, forum 4 gets two: 3 changes in 2 forums.
  const ToolRun run = Run({"set", "2,4", "KeepUploadsPrivate=Y", "QuoteCharacter=>", "--dry-run"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "forum 2 (Forum 2): QuoteCharacter \"\" -> \">\"\n"
            "forum 4 (Forum 4): KeepUploadsPrivate N -> Y\n"
            "forum 4 (Forum 4): QuoteCharacter \"\" -> \">\"\n"
            "3 changes in 2 forums (a dry run: nothing was written)\n");
  EXPECT_EQ(ForumData(), before);
  // Setting what is already set is a success, and the output then speaks of no save.
  const ToolRun none = Run({"set", "2", "KeepUploadsPrivate=Y"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "0 changes\n");
}

TEST_F(SetTest, AnyFaultOfTheCommandLineIsSaidAndNothingIsWritten) {
  struct Case {
    std::vector<std::string> arguments;
    // The expected messages in order, without the "quorbis set: " that starts each line.
    std::vector<std::string> faults;
  };
  // The last two cases hold several faults at once: all of them must be reported in one run, not
  // just the first, and faults of the selection come before those of the assignments.
  const Case cases[] = {
      {{"5", "AllowHandles=Y"}, {"there is no forum 5; the board's forums are 1 to 4"}},
      {{"1,,2", "AllowHandles=Y"}, {"item 2 of the list \"1,,2\" is empty"}},
      {{"3-1", "AllowHandles=Y"}, {"the range \"3-1\" runs backwards; write 1-3"}},
      {{"all", "AllowHandles=X"}, {"AllowHandles: \"X\" is not Y or N"}},
      {{"1", "MaxMessageLines=801"}, {"MaxMessageLines: \"801\" is not a number from 0 to 800"}},
      {{"1", "ForumDirPath=C:\\NONE"},
       {"ForumDirPath: the directory \"C:\\NONE\" does not exist (looked for " + CDrive() +
        "/NONE)"}},
      // A leading separator starts at the root of the board's drive.
      {{"1", "ForumDirPath=/tmp"},
       {"ForumDirPath: the directory \"/tmp\" does not exist (looked for " + CDrive() + "/tmp)"}},
      // Without a drive or a leading separator: from the current directory.
      {{"1", "ForumDirPath=Nowhere"},
       {"ForumDirPath: the directory \"Nowhere\" does not exist (looked for " +
        std::filesystem::current_path().string() + "/Nowhere)"}},
      {{"1", "GenDirPath=e:\\gen"},
       {"GenDirPath: the directory \"e:\\gen\" does not exist (drive E: stands for no host "
        "directory: QUORBIS_DRIVE_E is not set)"}},
      {{"1", "SubscriptionDate=02/30/95"},
       {"SubscriptionDate: \"02/30/95\" is not a valid date (mm/dd/yy); dates are MM/DD/YY, as "
        "01/15/93"}},
      {{"1", "QuoteCharacter="}, {"QuoteCharacter: the value is empty"}},
      {{"1", "ForumName=New"}, {"ForumName cannot be changed"}},
      {{"1", "DaysInSubscription=3"}, {"DaysInSubscription cannot be changed"}},
      {{"1-2", "MessageFileName=GENERAL"},
       {"MessageFileName is set one forum at a time, as in the editor; \"1-2\" selects 2 forums"}},
      {{"1", "Colour=red", "AllowHandles"},
       {"there is no field named \"Colour\"",
        "\"AllowHandles\" is not an assignment; write FIELD=VALUE"}},
      {{"0", "AllowHandles=Y", "allowhandles=N", "MaxMessageLines=900"},
       {"there is no forum 0; the board's forums are 1 to 4",
        "AllowHandles is given more than once",
        "MaxMessageLines: \"900\" is not a number from 0 to 800"}},
  };
  // Read once for all cases, since none of them may change the file.
  const std::string before = ForumData();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    std::vector<std::string> arguments{"set"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    std::string err;
    // Each fault becomes a line of its own and a single closing line follows, so the last case
    // expects four lines in all.
    for (const std::string& fault : c.faults) err += "quorbis set: " + fault + "\n";
    EXPECT_EQ(run.err, err + "quorbis set: nothing was written\n");
    EXPECT_EQ(ForumData(), before);
  }
  // A forum number not written in digits is a faulty command line.
  for (const char* selection : {"1e1", "2.5", "+3", " 4", "1,x"}) {
    // These give 2, not the 1 of the cases above. Even "1,x" is refused as a whole, although its
    // first item is a good number.
    SCOPED_TRACE(selection);
    const ToolRun run = Run({"set", selection, "AllowHandles=Y"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(
        run.err.ends_with(" is not a forum number; write it in digits\n"
                          "quorbis set: nothing was written\n"))
        << run.err;
    EXPECT_EQ(ForumData(), before);
  }
}

TEST_F(SetTest, OneForumsMessageFileNameCanBeSet) {
  // The name is stored in capitals. With one forum selected this is allowed; the selection "1-2"
  // is refused above.
  const ToolRun run = Run({"set", "3", "MessageFileName=general"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ForumData().substr(2 * RecordSize, RecordSize),
            RecordBuilder(3).Text("MessageFileName", "GENERAL").bytes());
}

TEST_F(SetTest, WhileTheBoardIsLockedNothingIsWritten) {
  // The lock is held by this test's own process until the end of the scope, which is why the
  // message is expected to name getpid().
  const BoardLock editor = BoardLock::Take(boardDir_);
  const std::string before = ForumData();
  const ToolRun run = Run({"set", "all", "NetForum=Y"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorbis set: the board is being edited (process " +
                         std::to_string(::getpid()) + "); nothing was written\n");
  EXPECT_EQ(ForumData(), before);
}

}  // namespace
}  // namespace quorbis::testing

namespace quorbis::testing {
namespace {

// Forum 1 writes the message base GENERAL in C:\ORV\MSGS, and forum 4 does
// already too: an error check reports before any change.
class ChangeFindingsTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Reset();
  }
  // Kept apart from SetUp because the table test below needs the same board again before each of
  // its cases.
  void Reset() {
    const auto general = [](int forum) {
      return RecordBuilder(forum)
          .Text("ForumDirPath", "C:\\ORV\\MSGS")
          .Text("MessageFileName", "GENERAL")
          .bytes();
    };
    WriteBoard(general(1) + RecordBuilder(2).bytes() + RecordBuilder(3).bytes() + general(4));
  }
};

constexpr const char* Adds = "warning: the change adds to check's report: ";
// Forum 4 uses the same base, but the message names forum 1, the first that has it.
const std::string SharedBase =
    std::string(Adds) +
    "error: forum 3 (Forum 3): shares its message base (ForumDirPath \"C:\\ORV\\MSGS\", "
    "MessageFileName \"GENERAL\") with forum 1 (Forum 1)\n";
// The count is part of the text, so this fits only a change that adds exactly one error.
const std::string StrictRefuses =
    "quorbis set: the change adds 1 error to check's report, which --strict refuses; nothing "
    "was written\n";
// The new values appear as stored: the dry run that is given "general" prints these same lines.
const std::string SharingLines =
    "forum 3 (Forum 3): ForumDirPath \"\" -> \"C:\\ORV\\MSGS\"\n"
    "forum 3 (Forum 3): MessageFileName \"\" -> \"GENERAL\"\n";
// Starts with a blank so that a case can put its own count of changes in front.
const std::string Saved =
    " saved to C:\\ORV\\FORUM.DAT (the file it replaced is kept as forum.b01)\n";

TEST_F(ChangeFindingsTest, WhatAChangeAddsToChecksReportIsWarnedOfAndStrictRefusesAnError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
    // Whether the file's content must differ after the run; a change that comes to nothing counts
    // as not written.
    bool written;
  };
  // A refusal under --strict prints nothing to standard output, but with --dry-run the change
  // lines are still shown, without the closing count, and the status is 1 all the same.
  const Case cases[] = {
      {{"3", "ForumDirPath=C:\\ORV\\MSGS", "MessageFileName=GENERAL"},
       "2 changes in 1 forum" + Saved,
       SharedBase,
       0,
       true},
      {{"3", "ForumDirPath=C:\\ORV\\MSGS", "MessageFileName=general", "--dry-run"},
       SharingLines + "2 changes in 1 forum (a dry run: nothing was written)\n",
       SharedBase,
       0,
       false},
      {{"3", "ForumDirPath=C:\\ORV\\MSGS", "MessageFileName=GENERAL", "--strict"},
       "",
       SharedBase + StrictRefuses,
       1,
       false},
      {{"3", "ForumDirPath=C:\\ORV\\MSGS", "MessageFileName=GENERAL", "--strict", "--dry-run"},
       SharingLines,
       SharedBase + StrictRefuses,
       1,
       false},
      // Forum 4's error was there before: the change adds nothing.
      {{"4", "NetForum=Y", "--strict"}, "1 change in 1 forum" + Saved, "", 0, true},
      // One that takes an error away adds nothing either.
      {{"1", "MessageFileName=OTHER", "--strict"}, "1 change in 1 forum" + Saved, "", 0, true},
      // A warning alone passes --strict.
      {{"2-3", "UploadDirPath=C:/ORV/MSGS", "--strict"},
       "2 changes in 2 forums" + Saved,
       std::string(Adds) +
           "warning: forum 2 (Forum 2): UploadDirPath \"C:/ORV/MSGS\" is written with \"/\", "
           "which DOS programs may not take for a separator; write \"\\\" instead\n" +
           Adds +
           "warning: forum 3 (Forum 3): UploadDirPath \"C:/ORV/MSGS\" is written with \"/\", "
           "which DOS programs may not take for a separator; write \"\\\" instead\n",
       0,
       true},
      {{"2", "NetForum=N", "--strict"}, "0 changes\n", "", 0, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    // An earlier case may have saved its change, and its findings would then no longer be new to
    // the next one.
    Reset();
    const std::string before = ForumData();
    std::vector<std::string> arguments{"set"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    // Compares whole contents, so a refused change or a dry run that altered even one byte would
    // fail here.
    EXPECT_EQ(ForumData() != before, c.written);
  }
  // The case of the issue: saved with its warning, then check calls it an error.
  Reset();
  // Run without --strict, so the added error is only a warning and the save goes through with
  // status 0.
  EXPECT_EQ(Run({"set", "3", "ForumDirPath=C:\\ORV\\MSGS", "MessageFileName=GENERAL"}).status, 0);
  const ToolRun check = Run({"check", "--quiet"});
  EXPECT_EQ(check.status, 1);
  // The prefix is cut off, which leaves "error: forum 3 ..." with its line end: check must report
  // the error in the very words of the warning.
  EXPECT_NE(check.out.find(SharedBase.substr(std::string_view(Adds).size())), std::string::npos)
      << check.out;
}

}  // namespace
}  // namespace quorbis::testing
