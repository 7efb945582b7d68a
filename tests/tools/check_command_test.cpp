/*
 * Runs the check command on boards written for the purpose and compares its exit status, its
 * report and its error text with what is expected. A test builds forum records with MakeForumData
 * or RecordBuilder, WriteBoard puts them down together with a forum count, and Run hands back the
 * status and both output streams. The expectations fix three statuses: 0 for a board with nothing
 * worse than warnings, 1 once there is an error, 2 when the board cannot be read. Most texts are
 * compared whole, so a change of wording, order or plural in the tool has to be made here too. One
 * larger test works out the repeated names and message bases of 3000 random forums on its own and
 * compares them with the findings.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "tool_fixture.h"
#include "tools/formats/json_writer.h"

namespace quorbis::testing {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own, while the board
// directory, the writers and Run come from ToolTest.
class CheckTest : public ToolTest {};

TEST_F(CheckTest, ACleanBoardHasNoFindings) {
  // Each replacement is as long as the stretch it covers, so the records keep their size and those
  // behind do not shift.
  std::string data = MakeForumData(3);
  // Unset texts give no finding of their own, whether blanks or NULs.
  data.replace(Field("ForumDirPath").offset, 31, std::string(31, '\0'));
  // Adding RecordSize moves the offset into the second record, so the NULs stand in forum 1's path
  // and in forum 2's date.
  data.replace(RecordSize + Field("SubscriptionDate").offset, 9, std::string(9, '\0'));
  WriteBoard(data);
  const ToolRun run = Run({"check"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0 errors, 0 warnings in 3 forums\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CheckTest, EditsKeptByTheEditorAreWarningsWithTheirTime) {
  // TMPFORUM.SAV and .S01, and what is no kept copy: a link under .S02.
  const std::string kept[] = {boardDir_ + "/TMPFORUM.SAV", boardDir_ + "/TMPFORUM.S01"};
  // The lines are collected in the order .SAV, .S01, which is also the order the report must have.
  std::string expected;
  for (int n = 0; n < 2; ++n) {
    WriteWholeFile(kept[n], MakeForumData(3));
    // The two files are an hour apart, so a report that swapped their times or showed one time
    // twice would fail.
    const time_t when = 1'700'000'000 + 3600 * n;
    // The first entry is the access time and the second the modification time; both are set alike,
    // to whole seconds, as the report shows no fraction.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, kept[n].c_str(), times, 0), 0);
    // The expected time is worked out in the local time zone instead of being written as a
    // constant, so the test does not depend on the zone of the machine. The format gives 19
    // characters and a NUL, which fit in the 32 bytes.
    struct tm local {};
    char shown[32];
    std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M:%S", ::localtime_r(&when, &local));
    expected += "warning: C:\\ORV\\FORUM.DAT: changes kept in " + kept[n] + " (" + shown +
                ") were never saved: compare them with quorbis diff, save them with quorbis "
                "restore --file " +
                kept[n] + "\n";
  }
  // The link leads to the board's own forum data, an existing regular file. A check that followed
  // links would count a third warning and break the summary below.
  std::filesystem::create_symlink(forumData_, boardDir_ + "/TMPFORUM.S02");

  const ToolRun run = Run({"check"});
  // Warnings alone leave the status at 0; the error text is printed on failure to show why the run
  // stopped.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected + "0 errors, 2 warnings in 3 forums\n");
  const ToolRun json = Run({"check", "--json"});
  EXPECT_NE(json.out.find("\"kind\": \"kept-changes\""), std::string::npos) << json.out;
}

TEST_F(CheckTest, EachFindingWithItsSeverityAndExitStatus) {
  // A case stands for exactly one finding. The loop builds the whole expected output from its line
  // and a summary chosen by status, so data that drew a second finding would fail.
  struct Case {
    const char* what;
    // A function and not a string, so the records are built when the loop reaches the case.
    std::function<std::string()> data;  // the forum data; the count is 3
    std::string line;                   // the finding's line
    int status;
  };
  // Changes the record of forum 2 and leaves plain ones on both sides. A forum's number is its
  // place in the file, so a finding with the wrong number would show a slip in the record offset.
  const auto withForum2 = [](const std::function<void(RecordBuilder&)>& change) {
    RecordBuilder second(2);
    change(second);
    return RecordBuilder(1).bytes() + second.bytes() + RecordBuilder(3).bytes();
  };
  // The expected texts are UTF-8 although the records hold code page 437. Byte 0x81 in "J\x81RGEN"
  // is shown as C3 BC, byte 0x01 as E2 98 BA, and a NUL inside a name as a blank, while the
  // message still gives the raw byte in hexadecimal. The expected lines also fix that a malformed
  // path is not reported as missing as well.
  const Case cases[] = {
      {"fewer records than the count", [] { return MakeForumData(1); },
       "error: C:\\ORV\\FORUM.DAT: forums 2 to 3 of the 3 forums configured have no record: the "
       "file holds 1 whole record",
       1},
      {"more records than the count", [] { return MakeForumData(5); },
       "warning: C:\\ORV\\FORUM.DAT: the file holds 5 whole records, 2 more than the 3 forums "
       "configured; the board never shows records 4 to 5",
       0},
      {"a size that is no multiple of 213", [] { return MakeForumData(3) + "xy"; },
       "warning: C:\\ORV\\FORUM.DAT: the file's size, 641 bytes, is not a multiple of 213: 2 bytes "
       "follow the last whole record",
       0},
      {"a path that does not exist",
       [&] {
         // C:\ORV is the board directory on the host, so the path is looked for as MSGS/PASCAL
         // below it, and the message must name that host path.
         return withForum2(
             [](RecordBuilder& r) { r.Text("ForumDirPath", "C:\\ORV\\MSGS\\PASCAL"); });
       },
       "error: forum 2 (Forum 2): ForumDirPath \"C:\\ORV\\MSGS\\PASCAL\" does not exist (looked "
       "for " +
           boardDir_ + "/MSGS/PASCAL)",
       1},
      {"a path on a drive that maps nowhere",
       [&] { return withForum2([](RecordBuilder& r) { r.Text("GenDirPath", "D:\\GEN"); }); },
       "error: forum 2 (Forum 2): GenDirPath \"D:\\GEN\" does not exist (drive D: stands for no "
       "host directory: QUORBIS_DRIVE_D is not set)",
       1},
      {"a path with a doubled separator",
       [&] {
         // Four backslashes in the source are two in the record.
         return withForum2([](RecordBuilder& r) { r.Text("UploadDirPath", "C:\\ORV\\\\MSGS"); });
       },
       "error: forum 2 (Forum 2): UploadDirPath \"C:\\ORV\\\\MSGS\" is malformed: it holds an "
       "empty component (a doubled or trailing separator)",
       1},
      {"a path with a trailing separator",
       [&] {
         // Without its last separator this path draws no finding, so the separator alone makes the
         // error.
         return withForum2([](RecordBuilder& r) { r.Text("ForumDirPath", "C:\\ORV\\MSGS\\"); });
       },
       "error: forum 2 (Forum 2): ForumDirPath \"C:\\ORV\\MSGS\\\" is malformed: it holds an "
       "empty component (a doubled or trailing separator)",
       1},
      {"a path with a wildcard",
       [&] { return withForum2([](RecordBuilder& r) { r.Text("ForumDirPath", "C:\\ORV\\M*"); }); },
       "error: forum 2 (Forum 2): ForumDirPath \"C:\\ORV\\M*\" is malformed: it holds a wildcard",
       1},
      {"a flag that is a letter but neither Y nor N",
       [&] { return withForum2([](RecordBuilder& r) { r.Flag("AllowHandles", 'y'); }); },
       "error: forum 2 (Forum 2): AllowHandles holds \"y\", which is neither Y nor N", 1},
      {"a flag that is a NUL",
       [&] { return withForum2([](RecordBuilder& r) { r.Flag("MainBoardFiles", '\0'); }); },
       "error: forum 2 (Forum 2): MainBoardFiles holds byte 0x00, which is neither Y nor N", 1},
      {"an integer beyond its bound",
       [&] { return withForum2([](RecordBuilder& r) { r.Integer("MaxMessageLines", 801); }); },
       "error: forum 2 (Forum 2): MaxMessageLines is 801, outside 0 to 800", 1},
      {"an integer below 0",
       [&] { return withForum2([](RecordBuilder& r) { r.Integer("LevelToJoin", -1); }); },
       "error: forum 2 (Forum 2): LevelToJoin is -1, outside 0 to 999", 1},
      {"an invalid date",
       [&] { return withForum2([](RecordBuilder& r) { r.Text("SubscriptionDate", "02/30/95"); }); },
       "error: forum 2 (Forum 2): SubscriptionDate \"02/30/95\" is not a valid date (mm/dd/yy)", 1},
      {"a date of the wrong shape",
       [&] { return withForum2([](RecordBuilder& r) { r.Text("SubscriptionDate", "1/31/95"); }); },
       "error: forum 2 (Forum 2): SubscriptionDate \"1/31/95\" is not a valid date (mm/dd/yy)", 1},
      {"a message file name with a control byte",
       [&] { return withForum2([](RecordBuilder& r) { r.Text("MessageFileName", "GEN\x01"); }); },
       "error: forum 2 (Forum 2): MessageFileName \"GEN\xE2\x98\xBA\" holds byte 0x01, which the "
       "editor cannot type",
       1},
      {"a message file name with a NUL inside",
       [&] { return withForum2([](RecordBuilder& r) { r.Raw(137, std::string("AB\0CD", 5)); }); },
       "error: forum 2 (Forum 2): MessageFileName \"AB CD\" holds byte 0x00, which the editor "
       "cannot type",
       1},
      {"a message file name in code page 437",
       [&] { return withForum2([](RecordBuilder& r) { r.Text("MessageFileName", "J\x81RGEN"); }); },
       "error: forum 2 (Forum 2): MessageFileName \"J\xC3\xBCRGEN\" holds byte 0x81, which the "
       "editor cannot type",
       1},
      {"two forums writing one message base",
       [] {
         // Forums 1 and 3 differ in letter case alone, with a plain forum between them. The error
         // belongs to the later forum, quotes the path and file name as that forum spells them,
         // and points back to the earlier one.
         return RecordBuilder(1)
                    .Text("ForumDirPath", "C:\\ORV\\MSGS")
                    .Text("MessageFileName", "GENERAL")
                    .bytes() +
                RecordBuilder(2).bytes() +
                RecordBuilder(3)
                    .Text("ForumDirPath", "c:\\orv\\msgs")
                    .Text("MessageFileName", "general")
                    .bytes();
       },
       "error: forum 3 (Forum 3): shares its message base (ForumDirPath \"c:\\orv\\msgs\", "
       "MessageFileName \"general\") with forum 1 (Forum 1)",
       1},
      {"two forums of one name",
       [] {
         // The leading blank and the letter case do not make the names different. The later forum
         // gets the warning, under its own spelling.
         return RecordBuilder(1).Text("ForumName", " General").bytes() + RecordBuilder(2).bytes() +
                RecordBuilder(3).Text("ForumName", "GENERAL").bytes();
       },
       "warning: forum 3 (GENERAL): has the same name as forum 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The configured count stays 3 whatever the data holds; this is what makes one record too few
    // and five too many.
    WriteBoard(c.data(), 3);
    // Read back before the run and compared after it, because check must leave the forum data as
    // it found it, findings or not.
    const std::string before = ForumData();
    const ToolRun run = Run({"check"});
    EXPECT_EQ(run.status, c.status);
    // The summary has a singular and a plural: "1 error" but "0 errors".
    const std::string summary =
        c.status == 1 ? "1 error, 0 warnings in 3 forums\n" : "0 errors, 1 warning in 3 forums\n";
    EXPECT_EQ(run.out, c.line + "\n" + summary);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ForumData(), before);
  }
}

TEST_F(CheckTest, APathWrittenWithSlashesIsAWarningBesideWhatElseItHas) {
  // The common end of the warnings; it starts with a blank because it follows the quoted path
  // directly.
  const std::string slash =
      " is written with \"/\", which DOS programs may not take for a separator; write \"\\\" "
      "instead";
  // Here out is the whole expected output, summary included, because the number of findings
  // differs from case to case.
  struct Case {
    const char* path;
    std::string out;
    int status;
  };
  // The first two paths resolve to an existing directory, with or without a drive letter, and get
  // the warning alone. C:/ORV/NONE has two faults and so two lines, the error before the warning.
  // The last path, written with backslashes, shows that the warning hangs on the slash and not on
  // the directory.
  const Case cases[] = {
      {"C:/ORV/MSGS",
       "warning: forum 2 (Forum 2): ForumDirPath \"C:/ORV/MSGS\"" + slash +
           "\n0 errors, 1 warning in 3 forums\n",
       0},
      {"/ORV\\MSGS",
       "warning: forum 2 (Forum 2): ForumDirPath \"/ORV\\MSGS\"" + slash +
           "\n0 errors, 1 warning in 3 forums\n",
       0},
      {"C:/ORV/NONE",
       "error: forum 2 (Forum 2): ForumDirPath \"C:/ORV/NONE\" does not exist (looked for " +
           boardDir_ + "/NONE)\nwarning: forum 2 (Forum 2): ForumDirPath \"C:/ORV/NONE\"" + slash +
           "\n1 error, 1 warning in 3 forums\n",
       1},
      // A malformed path has its error alone.
      {"C:/ORV//MSGS",
       "error: forum 2 (Forum 2): ForumDirPath \"C:/ORV//MSGS\" is malformed: it holds an empty "
       "component (a doubled or trailing separator)\n1 error, 0 warnings in 3 forums\n",
       1},
      {"C:\\ORV\\MSGS", "0 errors, 0 warnings in 3 forums\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The path goes into forum 2 alone, so the forum number in the expected lines is the same for
    // all cases.
    WriteBoard(RecordBuilder(1).bytes() + RecordBuilder(2).Text("ForumDirPath", c.path).bytes() +
               RecordBuilder(3).bytes());
    const ToolRun run = Run({"check"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CheckTest, QuietLeavesOutTheSummaryAndSaysNothingOfACleanBoard) {
  struct Case {
    const char* what;
    std::string data;
    std::string out;
    int status;
  };
  // In the last case the error is on forum 1 and the warning on forum 3, whose name differs from
  // forum 2's in letter case alone. Quiet drops the summary line, but neither a finding nor the
  // exit status changes.
  const Case cases[] = {
      {"no findings", MakeForumData(3), "", 0},
      {"a warning", MakeForumData(3) + "xy",
       "warning: C:\\ORV\\FORUM.DAT: the file's size, 641 bytes, is not a multiple of 213: 2 "
       "bytes follow the last whole record\n",
       0},
      {"an error and a warning",
       RecordBuilder(1).Flag("NetForum", '?').bytes() + RecordBuilder(2).bytes() +
           RecordBuilder(3).Text("ForumName", "forum 2").bytes(),
       "error: forum 1 (Forum 1): NetForum holds \"?\", which is neither Y nor N\n"
       "warning: forum 3 (forum 2): has the same name as forum 2\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBoard(c.data, 3);
    const ToolRun run = Run({"check", "--quiet"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // A board that cannot be read is said all the same.
  std::filesystem::remove(forumData_);
  const ToolRun gone = Run({"check", "--quiet"});
  EXPECT_EQ(gone.status, 2);
  EXPECT_EQ(gone.out, "");
  // Only the start is compared; the rest of the message, with its paths, is checked in
  // ABoardThatCannotBeReadIsExitStatusTwo.
  EXPECT_TRUE(gone.err.starts_with("quorbis check: cannot find the forum data file ")) << gone.err;
}

TEST_F(CheckTest, FieldsTheBoardDoesNotUseAndSharedDirectoriesAloneAreNoFault) {
  // An 'x' in a flag and a -5 in an integer would be errors in fields such as AllowHandles or
  // LevelToJoin; in these two they must pass. Forums 2 and 3 share a directory but write ONE and
  // TWO, and it takes both the directory and the file name to make a shared message base.
  WriteBoard(RecordBuilder(1).Flag("DelExpMembers", 'x').Integer("DaysInSubscription", -5).bytes() +
             RecordBuilder(2)
                 .Text("ForumDirPath", "C:\\ORV\\MSGS")
                 .Text("MessageFileName", "ONE")
                 .bytes() +
             RecordBuilder(3)
                 .Text("ForumDirPath", "C:\\ORV\\MSGS")
                 .Text("MessageFileName", "TWO")
                 .bytes());
  const ToolRun run = Run({"check"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0 errors, 0 warnings in 3 forums\n");
}

TEST_F(CheckTest, FindingsComeFileFirstThenForumByForumAndJsonCarriesThemAll) {
  // Two records under a count of 3 give the finding about the file. Forum 1 has two bad fields,
  // and forum 2 takes "Forum 1", the name RecordBuilder gives the first forum, which makes the
  // repeat.
  WriteBoard(RecordBuilder(1).Flag("AutoReJoin", 'Q').Integer("AdditionalTime", 100).bytes() +
                 RecordBuilder(2).Text("ForumName", "Forum 1").bytes(),
             3);
  const ToolRun run = Run({"check"});
  EXPECT_EQ(run.status, 1);
  // The finding about the file comes first although it concerns the last forum; after it the order
  // is by forum, and within forum 1 the flag comes before the integer.
  EXPECT_EQ(run.out,
            "error: C:\\ORV\\FORUM.DAT: forum 3 of the 3 forums configured has no record: the file "
            "holds 2 whole records\n"
            "error: forum 1 (Forum 1): AutoReJoin holds \"Q\", which is neither Y nor N\n"
            "error: forum 1 (Forum 1): AdditionalTime is 100, outside 0 to 99\n"
            "warning: forum 2 (Forum 1): has the same name as forum 1\n"
            "3 errors, 1 warning in 3 forums\n");

  // The same board as JSON: the findings keep their order and the status stays 1. A finding about
  // the file has null for forum and field, and the severity moves out of the message into a member
  // of its own. Backslashes are doubled once for JSON and once more for the C++ literal.
  const ToolRun json = Run({"check", "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(
      json.out,
      "{\n"
      "  \"board\": \"" +
          boardDir_ +
          "\",\n"
          "  \"forumDataFile\": \"C:\\\\ORV\\\\FORUM.DAT\",\n"
          "  \"forums\": 3,\n"
          "  \"errors\": 3,\n"
          "  \"warnings\": 1,\n"
          "  \"findings\": [\n"
          "    {\n"
          "      \"forum\": null,\n"
          "      \"field\": null,\n"
          "      \"severity\": \"error\",\n"
          "      \"kind\": \"missing-records\",\n"
          "      \"message\": \"C:\\\\ORV\\\\FORUM.DAT: forum 3 of the 3 forums configured has no "
          "record: the file holds 2 whole records\"\n"
          "    },\n"
          "    {\n"
          "      \"forum\": 1,\n"
          "      \"field\": \"AutoReJoin\",\n"
          "      \"severity\": \"error\",\n"
          "      \"kind\": \"bad-flag\",\n"
          "      \"message\": \"forum 1 (Forum 1): AutoReJoin holds \\\"Q\\\", which is neither Y "
          "nor N\"\n"
          "    },\n"
          "    {\n"
          "      \"forum\": 1,\n"
          "      \"field\": \"AdditionalTime\",\n"
          "      \"severity\": \"error\",\n"
          "      \"kind\": \"out-of-range\",\n"
          "      \"message\": \"forum 1 (Forum 1): AdditionalTime is 100, outside 0 to 99\"\n"
          "    },\n"
          "    {\n"
          "      \"forum\": 2,\n"
          "      \"field\": \"ForumName\",\n"
          "      \"severity\": \"warning\",\n"
          "      \"kind\": \"same-name\",\n"
          "      \"message\": \"forum 2 (Forum 1): has the same name as forum 1\"\n"
          "    }\n"
          "  ]\n"
          "}\n");
}

// The names and message bases of thousands of forums, drawn from a few that
// differ in case, blanks, NULs and separators: every repeat is found, with
// the earliest forum it repeats, as a plain search over the forums before
// it finds them.
TEST_F(CheckTest, EveryRepeatedNameAndMessageBaseOfALargeBoardIsFoundWithItsFirstForum) {
  // Names that test folding and trimming. "\0general" needs its length of 8 given, since a plain
  // literal would end at the NUL. Bytes 0x82 and 0x90 must stay different, as folding covers A to
  // Z alone. The characters @ [ ` { stand right beside the letter ranges, and 0xC1 and 0xDA are A
  // and Z with the high bit set, so a fold with a wrong bound or one that ignores that bit would
  // change them.
  const std::vector<std::string> names = {
      "General", "GENERAL", std::string("\0general", 8), " general ", "Gen\0ral", "Pascal",
      "pascal", "Caf\x82", "CAF\x82", "caf\x90", "", std::string(1, '\0'),
      // Longer than a word of eight bytes, capitals at either end of the letters.
      "Pascal Corner", "PASCAL CORNER", "AZAZAZAZAZ", "azazazazaz", "@[`{@[`{@[",
      "\xC1Z\xDAz\xC1Z\xDAz\xC1Z", "\xC1z\xDAZ\xC1z\xDAZ\xC1z"};
  // Three of these are one directory, differing in letter case and separator; GENERAL below it is
  // a second one, and an empty path makes no message base.
  const std::vector<std::string> directories = {"C:\\ORV\\MSGS", "c:\\orv\\msgs",
                                                "C:\\ORV\\MSGS\\GENERAL", "C:/ORV/MSGS", ""};
  const std::vector<std::string> files = {"MAIN", "main", "OTHER", ""};
  // A fixed seed draws the same board in each run, so a failure can be repeated. Adding or moving
  // a draw changes all that follow it.
  std::mt19937 random(15);
  std::string data;
  std::vector<std::string> lines;  // the expected findings, forum by forum
  // From the folded name, or the directory and folded file name, to the first forum that had it.
  std::map<std::string, int> firstOfName, firstOfBase;
  // Folds A to Z and no other byte, whatever the locale; the copy taken by value is the one
  // changed.
  const auto lower = [](std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
  };
  constexpr int Forums = 3000;
  for (int forum = 1; forum <= Forums; ++forum) {
    // Half of them named once only.
    const std::string name =
        random() % 2 == 0 ? names[random() % names.size()] : "Unique " + std::to_string(forum);
    const std::string directory = directories[random() % directories.size()];
    // And half of the message files, so that the table of message bases grows.
    const std::string file =
        random() % 2 == 0 ? files[random() % files.size()] : "F" + std::to_string(forum);
    RecordBuilder record(forum);
    // The blanks go in first to clear the name the builder wrote, so that no rest of it follows a
    // shorter one. Raw puts the bytes in as they are, which a name that begins with a NUL needs.
    record.Raw(0, std::string(20, ' ')).Raw(0, name);
    record.Text("ForumDirPath", directory).Text("MessageFileName", file);
    data += record.bytes();

    // The name as a sysop reads it: without the blanks and NULs around it.
    std::string trimmed = name;
    // Blanks and NULs may be mixed, so both are taken off in one loop per end: " general " and
    // "\0general" both become "general".
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\0'))
      trimmed.pop_back();
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\0')) {
      trimmed.erase(0, 1);
    }
    // A name of nothing but blanks or NULs counts as unset, and two unset names are no repeat.
    if (!trimmed.empty()) {
      // try_emplace leaves an entry that is already there alone, so the map keeps the earliest
      // forum. With one name in forums 4, 9 and 12, both 9 and 12 are reported against 4, not 12
      // against 9.
      const auto [first, isNew] = firstOfName.try_emplace(lower(trimmed), forum);
      if (!isNew) {
        // A short form with "@" and the number, without the forum's name; the loop over the output
        // below reduces the real lines to the same form. The name is handled before the message
        // base, which is the order the findings of one forum must have.
        lines.push_back("warning: @" + std::to_string(forum) + ": has the same name as forum " +
                        std::to_string(first->second));
      }
    }
    // Without a directory or without a file name there is no message base to share.
    if (!directory.empty() && !file.empty()) {
      // Both spellings of the existing directory are the one directory.
      const std::string where = directory == "C:\\ORV\\MSGS\\GENERAL" ? "general" : "msgs";
      // The bar keeps the two parts of the key apart; it occurs in neither. MAIN in c:\orv\msgs
      // gives "msgs|main".
      const auto [first, isNew] = firstOfBase.try_emplace(where + "|" + lower(file), forum);
      if (!isNew) {
        lines.push_back("error: @" + std::to_string(forum) + ": shares its message base with " +
                        std::to_string(first->second));
      }
    }
  }
  // Made under the host directory that stands for drive C:, so that the GENERAL path leads to a
  // real directory of its own.
  std::filesystem::create_directories(root_ / "C/ORV/MSGS/GENERAL");
  WriteBoard(data);
  const ToolRun run = Run({"check"});
  // Each finding of these two kinds, its forum and first forum by number.
  std::vector<std::string> found;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) {
    // "error: forum 12 (Name): message", or "forum 12: message" for a forum without a name.
    const size_t forum = line.find(": forum ");
    // Lines without a forum label, such as the summary, are skipped.
    if (forum == std::string::npos) continue;
    // The text ": forum " is 8 characters long, so the number starts at forum + 8.
    const size_t numberEnd = line.find_first_not_of("0123456789", forum + 8);
    // Finds the colon that ends the label. Without a name it follows the number; with one it
    // follows the closing bracket, hence the + 1. The message starts two characters on, after the
    // colon and its blank.
    const size_t label = line[numberEnd] == ':' ? numberEnd : line.find("): ", numberEnd) + 1;
    const std::string severity = line.substr(0, forum);
    const std::string number = line.substr(forum + 8, numberEnd - forum - 8);
    const std::string message = line.substr(label + 2);
    // Other findings are dropped here, among them the warnings that C:/ORV/MSGS draws for its
    // slashes.
    if (message.starts_with("has the same name as forum ")) {
      found.push_back(severity + ": @" + number + ": " + message);
    } else if (message.starts_with("shares its message base")) {
      // Searched from the end, since the quoted path and file name come before it. The text is 13
      // characters long, and the number behind it runs to the next blank. If the first forum has
      // no name and the line ends there, find gives npos and substr takes what is left.
      const size_t with = message.rfind(") with forum ");
      const std::string first = message.substr(with + 13, message.find(' ', with + 13) - with - 13);
      found.push_back(severity + ": @" + number + ": shares its message base with " + first);
    }
  }
  // Compares the order as well as the content.
  EXPECT_EQ(found, lines);
  // Guards against a board with few repeats, on which the comparison above would prove little.
  EXPECT_GT(lines.size(), 1000u);
}

// Past 2 GiB, where a 32-bit file offset ends: the file (sparse, every record
// after the third all NULs) is read and counted as on a 64-bit system.
TEST_F(CheckTest, AForumDataFilePastTwoGibibytesIsCountedAsAnyOther) {
  // The smallest number of whole records that goes past 2^31 bytes: 2147483648 / 213 is 10082082,
  // and one more makes 10082083 records or 2147483679 bytes, 31 past the limit. The 64-bit
  // constant keeps the shift from overflowing an int.
  const int64_t records = (int64_t{1} << 31) / RecordSize + 1;
  // Growing a file with truncate leaves a hole that reads as NULs, so the test writes no 2 GiB.
  // The size is a multiple of the record size, otherwise a second warning would follow.
  ASSERT_EQ(::truncate(forumData_.c_str(), static_cast<off_t>(records * RecordSize)), 0);
  const std::string count = std::to_string(records);
  const ToolRun run = Run({"check"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "warning: C:\\ORV\\FORUM.DAT: the file holds " + count + " whole records, " +
                         std::to_string(records - 3) +
                         " more than the 3 forums configured; the board never shows records 4 "
                         "to " +
                         count + "\n0 errors, 1 warning in 3 forums\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CheckTest, ABoardThatCannotBeReadIsExitStatusTwo) {
  // prepare damages a sound board in one way; message is the reason without the program's prefix,
  // because the JSON report carries it bare.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string message;
  };
  // The lambdas below hold this by reference and run in the loop, so it has to outlive the table.
  const std::string config = boardDir_ + "/VIVEDI.CNF";
  const Case cases[] = {
      {"no board directory", [&] { std::filesystem::remove_all(boardDir_); },
       "the board directory " + boardDir_ + " does not exist"},
      {"no configuration", [&] { std::filesystem::remove(config); },
       "there is no VIVEDI.CNF in " + boardDir_ + ", so it is no board directory"},
      {"a configuration too short",
       [&] { WriteWholeFile(config, MakeConfig("C:\\ORV", "FORUM", 3).substr(0, 614)); },
       "the configuration file " + config + " is incomplete: it ends before the forum count"},
      {"no forums", [&] { WriteWholeFile(config, MakeConfig("C:\\ORV", "FORUM", 0)); },
       "no forums are configured in " + config},
      {"a configuration that is a pipe",
       [&] {
         // The name must be free before mkfifo can take it. Nobody writes to this pipe, so a tool
         // that simply opened it for reading would wait forever and hang the test instead of
         // failing it.
         std::filesystem::remove(config);
         ::mkfifo(config.c_str(), 0644);
       },
       "cannot read the configuration file " + config},
      {"no forum data file", [&] { std::filesystem::remove(forumData_); },
       "cannot find the forum data file C:\\ORV\\FORUM.DAT (" + root_.path() +
           "/C/ORV/FORUM.DAT): File not found"},
      {"a forum data file that is a directory",
       [&] {
         std::filesystem::remove(forumData_);
         std::filesystem::create_directory(forumData_);
       },
       "cannot find the forum data file C:\\ORV\\FORUM.DAT (" + forumData_ + "): Is a directory"},
      {"a forum data file that is a pipe",
       [&] {
         // As with the configuration, the pipe has no writer; the tool has to refuse it without
         // waiting for data.
         std::filesystem::remove(forumData_);
         ::mkfifo(forumData_.c_str(), 0644);
       },
       "the forum data file C:\\ORV\\FORUM.DAT (" + forumData_ + ") is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left a pipe, a directory or nothing at all in the board's place, so
    // the board is built anew before it is damaged.
    std::filesystem::remove_all(boardDir_);
    std::filesystem::create_directories(boardDir_);
    WriteBoard(MakeForumData(3));
    c.prepare();
    // With --json the reason is on standard output too, for the script that
    // keeps the report.
    std::string report = "{\n  \"board\": ";
    // The path and the message go through the JSON writer because they may hold characters JSON
    // must escape, such as the backslashes in C:\ORV\FORUM.DAT.
    AppendJsonString(report, boardDir_);
    report += ",\n  \"error\": ";
    AppendJsonString(report, c.message);
    report += "\n}\n";
    for (const char* json : {"", "--json"}) {
      std::vector<std::string> arguments{"check"};
      // The empty string stands for a run without the option; passed on, it would be an argument
      // of its own.
      if (*json) arguments.push_back(json);
      const ToolRun run = Run(arguments);
      EXPECT_EQ(run.status, 2);
      // Without --json standard output stays empty; the error text checked next is the same either
      // way.
      EXPECT_EQ(run.out, *json ? report : "");
      EXPECT_EQ(run.err, "quorbis check: " + c.message + "\n");
    }
  }
}

TEST_F(CheckTest, WithoutBoardTheProgramsDirectoryThenTheCurrentOneIsTheBoard) {
  // The current directory belongs to the whole process, so it is put back at the end for the tests
  // that follow. The checks in between are EXPECTs, which carry on after a failure and so still
  // reach that line.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root_.path());
  // The second argument leaves --board out of the command, so the tool has to look for a board
  // itself. Neither directory it tries holds one yet.
  ToolRun run = Run({"check"}, false);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis check: no board here: neither the program's directory (" +
                         programDir_ +
                         ") nor the current directory holds VIVEDI.CNF; name the board directory "
                         "with --board DIR\n");
  // The program's directory still has no board, so finding this one shows the fallback to the
  // current directory.
  std::filesystem::current_path(boardDir_);
  run = Run({"check"}, false);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0 errors, 0 warnings in 3 forums\n");
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace quorbis::testing
