/*
 * Runs the export command through the fixture on boards the tests write, and compares its status,
 * its output and its messages with text built here. The first tests fix the content: CSV and JSON
 * are checked against literal values, against the project's own writers on random bytes, and on
 * boards whose record count differs from the configured one. The later ones fix where the text
 * goes: files that are replaced, names that are refused, and links, pipes, devices and open
 * descriptors. Many of these take a plain run to standard output as the expected text, so they
 * rely on the content tests.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "record/field_views.h"
#include "support/file_status.h"
#include "tool_fixture.h"
#include "tools/formats/csv_writer.h"
#include "tools/formats/json_writer.h"

namespace quorbis::testing {
namespace {

// Both helpers build expected text from the ForumFields table, so a field added there changes the
// expected header and rows without an edit here. They are static because they need no board.
class ExportTest : public ToolTest {
 protected:
  // The header of the CSV export.
  static std::string Header() {
    // The number is the forum's position and not a stored field, so it is put in front by hand.
    std::string header = "Number";
    for (const ForumField& field : ForumFields) header += "," + std::string(field.name);
    return header + "\r\n";
  }
  // The CSV row of a default record (RecordBuilder(n)) with the values of `changed` in place.
  static std::string Row(int forum,
                         const std::vector<std::pair<std::string, std::string>>& changed) {
    // Values are joined as given, with no quoting. A caller passes text already in its CSV form,
    // such as "\"  C:\\UP\"" for a value with leading blanks.
    std::string row = std::to_string(forum);
    for (const ForumField& field : ForumFields) {
      // What a default record shows for each kind: N for a flag, 0 for an integer, nothing for
      // text. ForumName is the exception, "Forum 2" for forum 2.
      std::string value = field.kind == FieldKind::Flag      ? "N"
                          : field.kind == FieldKind::Integer ? "0"
                                                             : "";
      if (field.name == "ForumName") value = "Forum " + std::to_string(forum);
      // A name given twice takes its last value, and a name that matches no field has no effect,
      // so a misspelt one leaves the default in the expected row.
      for (const auto& [name, text] : changed) {
        if (name == field.name) value = text;
      }
      row += "," + value;
    }
    return row + "\r\n";
  }
};

// A record of every kind of odd stored byte.
RecordBuilder OddRecord() {
  // Strings with NULs are built with an explicit length, since a plain literal would end at its
  // first NUL. AdditionalTime gets 65535, which the tests expect back as -1, the same 16 bits read
  // as signed.
  RecordBuilder record(1);
  record
      .Raw(0, std::string("J\x81rgen's \xC4\xC4 \0X\0\0\0\0\0\0\0\0\0", 21))  // CP437, a NUL inside
      .Text("ForumDirPath", "c:\\orv\\msgs")     // lower case as stored
      .Raw(52, std::string("C:\\GEN\0\0\0", 9))  // NULs after the text
      .Text("UploadDirPath", "  C:\\UP")         // leading blanks
      .Flag("KeepUploadsPrivate", 'x')
      .Flag("KeepUploadsInForum", '\0')
      .Flag("AutoReJoin", '\xFF')
      .Flag("AllowHandles", ' ')
      .Text("SubscriptionDate", "13/45/95")
      .Text("MessageFileName", "A,B\"C")
      .Integer("LevelToJoin", -1)
      .Integer("MaxMessageLines", 1000)
      .Integer("AdditionalTime", 65535)
      .Text("QuoteCharacter", "\x1B[");
  return record;
}

TEST_F(ExportTest, CsvHasAHeaderAndEveryFieldOfEveryForumAsItsValueView) {
  WriteBoard(MakeForumData(2));
  const ToolRun run = Run({"export"});
  // Without --format the output is CSV. The empty error text matters too: a board whose records
  // match its count gets no note.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Header() + Row(1, {}) + Row(2, {}));
}

TEST_F(ExportTest, OddBytesAreWrittenAsTheirGlyphsWithoutTrailingBlanksOrNuls) {
  // A default record follows the odd one, so a value that ran past the end of its record would
  // show in the second row.
  WriteBoard(OddRecord().bytes() + RecordBuilder(2).bytes());
  const ToolRun csv = Run({"export", "--format", "csv"});
  EXPECT_EQ(csv.status, 0);
  // The stored bytes are CP437 and come out as UTF-8: 0x81 becomes C3 BC, 0xC4 becomes E2 94 80
  // and 0x1B becomes E2 86 90. The NUL inside the name turns into a blank, which gives two blanks
  // before the X, while trailing NULs vanish. 0xFF becomes a no-break space and is kept, unlike an
  // ordinary trailing blank. Leading blanks, a comma or a quote put the CSV field in quotes, with
  // inner quotes doubled.
  EXPECT_EQ(csv.out, Header() +
                         Row(1, {{"ForumName", "J\xC3\xBCrgen's \xE2\x94\x80\xE2\x94\x80  X"},
                                 {"ForumDirPath", "c:\\orv\\msgs"},
                                 {"GenDirPath", "C:\\GEN"},
                                 {"UploadDirPath", "\"  C:\\UP\""},
                                 {"KeepUploadsPrivate", "x"},
                                 {"KeepUploadsInForum", ""},
                                 {"AutoReJoin", "\xC2\xA0"},
                                 {"AllowHandles", ""},
                                 {"SubscriptionDate", "13/45/95"},
                                 {"MessageFileName", "\"A,B\"\"C\""},
                                 {"LevelToJoin", "-1"},
                                 {"MaxMessageLines", "1000"},
                                 {"AdditionalTime", "-1"},
                                 {"QuoteCharacter", "\xE2\x86\x90["}}) +
                         Row(2, {}));

  const ToolRun json = Run({"export", "--format", "json"});
  EXPECT_EQ(json.status, 0);
  // The same values under JSON's rules: backslashes and quotes are escaped, integers stand without
  // quotes, and leading blanks need no special treatment.
  const std::string& out = json.out;
  EXPECT_TRUE(
      out.starts_with("[\n  {\n    \"Number\": 1,\n    \"ForumName\": \"J\xC3\xBCrgen's "
                      "\xE2\x94\x80\xE2\x94\x80  X\",\n    \"ForumDirPath\": "
                      "\"c:\\\\orv\\\\msgs\",\n"))
      << out.substr(0, 300);
  // Each piece includes its indentation and line end, so layout is checked along with the value.
  // The last one spans the border between two records: no comma after the final member, one after
  // the closing brace.
  for (const std::string_view member :
       {"    \"UploadDirPath\": \"  C:\\\\UP\",\n", "    \"KeepUploadsPrivate\": \"x\",\n",
        "    \"KeepUploadsInForum\": \"\",\n", "    \"AutoReJoin\": \"\xC2\xA0\",\n",
        "    \"MessageFileName\": \"A,B\\\"C\",\n", "    \"LevelToJoin\": -1,\n",
        "    \"MaxMessageLines\": 1000,\n", "    \"QuoteCharacter\": \"\xE2\x86\x90[\",\n",
        "    \"AssistantSysopLevel\": 0\n  },\n  {\n    \"Number\": 2,\n"}) {
    EXPECT_NE(out.find(member), std::string::npos) << member;
  }
  EXPECT_TRUE(out.ends_with("    \"AssistantSysopLevel\": 0\n  }\n]\n"));
}

// The export writes its rows straight into its text; they must be what the
// writers make of each field's value view, on a board of random bytes (odd
// glyphs, quotes, commas, blanks and NULs in every field), the rows spread
// over several of the chunks the export hands on.
TEST_F(ExportTest, EveryRowIsWhatTheWritersMakeOfEachFieldsValueView) {
  // The seed is fixed and the standard defines the generator's sequence, so a failing board comes
  // back the same on the next run.
  std::mt19937 random(15);
  const char alphabet[] = {' ', '\0', 'Y', 'N', ',', '"', '\\', '\x82', '\xC4', '\xFF', '\x1B'};
  std::string data(6000 * RecordSize, '\0');
  for (char& byte : data) {
    // About a third of the bytes may take any value. The others come from the alphabet, so that
    // blanks, NULs, quotes and commas meet often enough to exercise trimming and quoting.
    byte = random() % 3 == 0 ? static_cast<char>(random()) : alphabet[random() % sizeof alphabet];
  }
  WriteBoard(data);

  std::string csvText;
  CsvWriter csv(csvText);
  csv.Field("Number");
  for (const ForumField& field : ForumFields) csv.Field(field.name);
  csv.EndRecord();
  std::string jsonText;
  JsonWriter json(jsonText);
  json.BeginArray();
  for (size_t forum = 1; forum <= data.size() / RecordSize; ++forum) {
    // Forum numbers start at 1 and offsets at 0, so forum 1 is read at offset 0 and forum 2 at
    // RecordSize. The view points into `data`, which stays unchanged from here on.
    const std::string_view record =
        std::string_view(data).substr((forum - 1) * RecordSize, RecordSize);
    csv.Field(std::to_string(forum));
    json.BeginObject();
    json.Key("Number");
    json.Integer(static_cast<int64_t>(forum));
    for (const ForumField& field : ForumFields) {
      const std::string value = ValueView(field, record);
      csv.Field(value);
      json.Key(field.name);
      // The value view is text for an integer field too, so it goes through Number here; String
      // would put it in quotes.
      if (field.kind == FieldKind::Integer) {
        json.Number(value);
      } else {
        json.String(value);
      }
    }
    csv.EndRecord();
    json.EndObject();
  }
  json.EndArray();

  const ToolRun csvRun = Run({"export"});
  EXPECT_EQ(csvRun.status, 0);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a mismatch, and each
  // holds 6000 rows.
  EXPECT_TRUE(csvRun.out == csvText) << "the CSV export differs from the writer's";
  const ToolRun jsonRun = Run({"export", "--format", "json"});
  EXPECT_EQ(jsonRun.status, 0);
  EXPECT_TRUE(jsonRun.out == jsonText) << "the JSON export differs from the writer's";
}

TEST_F(ExportTest, ForumsWithoutARecordAreWrittenEmptyAndRecordsPastTheCountNot) {
  // Three forums are configured, but the file holds one whole record and three bytes of the
  // second. Forum 2 is thus partly there and forum 3 not at all.
  WriteBoard(MakeForumData(1) + "xyz", 3);
  ToolRun run = Run({"export"});
  EXPECT_EQ(run.status, 0);
  // The row of a forum with no stored bytes. Its flags are empty and not N, which is where it
  // differs from the default record that Row starts from.
  const std::vector<std::pair<std::string, std::string>> none = [] {
    std::vector<std::pair<std::string, std::string>> all;
    for (const ForumField& field : ForumFields) all.emplace_back(field.name, "");
    for (auto& [name, value] : all) {
      if (Field(name).kind == FieldKind::Integer) value = "0";
    }
    return all;
  }();
  // The bytes of forum 2 the file holds are read, the rest as NULs.
  std::vector<std::pair<std::string, std::string>> partial = none;
  // ForumName is the first field of the table and of the record, so the three stray bytes land in
  // it.
  partial[0].second = "xyz";
  EXPECT_EQ(run.out, Header() + Row(1, {}) + Row(2, partial) + Row(3, none));
  // The note counts forum 2 as having no record although its first bytes were used. It goes to the
  // error stream and leaves the status at 0.
  EXPECT_EQ(run.err,
            "quorbis export: note: forums 2 to 3 have no record in C:\\ORV\\FORUM.DAT; they are "
            "written as the editor shows them, empty\n");

  // The opposite case: the file holds more records than forums are configured. The count decides,
  // so record 3 is left out and named in a note.
  WriteBoard(MakeForumData(3), 2);
  run = Run({"export"});
  EXPECT_EQ(run.out, Header() + Row(1, {}) + Row(2, {}));
  EXPECT_EQ(run.err,
            "quorbis export: note: record 3 of C:\\ORV\\FORUM.DAT lies beyond the 2 forums "
            "configured and is not written\n");

  // The notes in the singular.
  WriteBoard(MakeForumData(1), 2);
  EXPECT_EQ(Run({"export"}).err,
            "quorbis export: note: forum 2 has no record in C:\\ORV\\FORUM.DAT; it is written "
            "as the editor shows it, empty\n");
  // Forum count and record range are worded separately: here "1 forum" is singular while "records
  // 2 to 3" is plural.
  WriteBoard(MakeForumData(3), 1);
  EXPECT_EQ(Run({"export"}).err,
            "quorbis export: note: records 2 to 3 of C:\\ORV\\FORUM.DAT lie beyond the 1 forum "
            "configured and are not written\n");
}

TEST_F(ExportTest, OutputFileIsWrittenWholeAndItsNameMayChooseJson) {
  const std::string csv = root_ / "forums.csv";
  // The extension alone selects JSON, in upper case as well, as no --format is given for this file
  // below.
  const std::string json = root_ / "forums.JSON";
  // The file exists beforehand with other content and gets mode 0640, so the checks below show
  // that the text is replaced whole while the permissions stay.
  WriteWholeFile(csv, "old");
  ::chmod(csv.c_str(), 0640);
  ToolRun run = Run({"export", "--output", csv});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadWholeFile(csv), Run({"export"}).out);
  struct stat info {};
  ::stat(csv.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  run = Run({"export", "--output=" + json});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadWholeFile(json), Run({"export", "--format", "json"}).out);
  // Nothing else is left beside them.
  std::set<std::string> names;
  // A temporary file left in the directory would appear as an extra name. C, prog and stdin are
  // not made by this test.
  for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"C", "prog", "stdin", "forums.csv", "forums.JSON"}));
}

TEST_F(ExportTest, AnOutputThatCannotBeWrittenIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::string output;
    std::string message;
  };
  std::filesystem::create_directory(root_ / "dir");
  // Ordinary failures say that the target is unchanged, while the board's own files are refused
  // for what they are. The message is searched for within the error text, not compared with all of
  // it.
  const Case cases[] = {
      {"a directory", root_ / "dir", root_ / "dir" + ": Is a directory; it is unchanged"},
      {"in no directory", root_ / "none/forums.csv",
       root_ / "none/forums.csv" + ": File not found; it is unchanged"},
      {"the forum data file", forumData_, forumData_ + " is a file of the board itself"},
      {"the configuration", boardDir_ + "/VIVEDI.CNF",
       boardDir_ + "/VIVEDI.CNF is a file of the board itself"},
  };
  // The board's files by another name, and the names it keeps whether they
  // exist or not, in any case: each is refused before anything is made.
  std::filesystem::create_symlink(forumData_, root_ / "link.dat");
  // A hard link shares no part of its name with the data file and is no link to resolve, so only
  // the identity of the file itself can give it away.
  std::filesystem::create_hard_link(forumData_, root_ / "hard.dat");
  WriteWholeFile(boardDir_ + "/forum.b01", "a backup");
  std::filesystem::create_hard_link(boardDir_ + "/forum.b01", root_ / "backup.csv");
  // Several of these names do not exist in the directory, so for them the refusal has to come from
  // the name alone. The last one reaches the data file through "..", in another mix of cases.
  std::vector<std::string> boardFiles = {root_ / "link.dat",
                                         root_ / "hard.dat",
                                         root_ / "backup.csv",
                                         boardDir_ + "/FORUM.DAT",
                                         boardDir_ + "/vivedi.cnf",
                                         boardDir_ + "/TMPFORUM.DAT",
                                         boardDir_ + "/tmpforum.sav",
                                         boardDir_ + "/TMPFORUM.S07",
                                         boardDir_ + "/FORUM.B01",
                                         boardDir_ + "/forum.b09",
                                         boardDir_ + "/.quorbis.lock",
                                         boardDir_ + "/.forum.dat.new-Ab12Cd",
                                         boardDir_ + "/.FORUM.DAT.new-x",
                                         boardDir_ + "/.forum.dat.old-Ab12Cd",
                                         root_ / "C/ORV/../ORV/Forum.Dat"};
  // Copies taken before the first run, to compare with the files after all the refusals.
  const std::string data = ForumData();
  const std::string config = ReadWholeFile(boardDir_ + "/VIVEDI.CNF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = Run({"export", "--output", c.output});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("quorbis export: ")) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  for (const std::string& output : boardFiles) {
    SCOPED_TRACE(output);
    const ToolRun run = Run({"export", "--output", output});
    EXPECT_EQ(run.status, 2);
    // The message repeats the output name as it was typed, not the path or file it leads to.
    EXPECT_EQ(run.err, "quorbis export: " + output +
                           " is a file of the board itself; nothing was written\n");
  }
  EXPECT_EQ(ForumData(), data);
  EXPECT_EQ(ReadWholeFile(boardDir_ + "/VIVEDI.CNF"), config);
  EXPECT_EQ(ReadWholeFile(boardDir_ + "/forum.b01"), "a backup");
  EXPECT_TRUE(std::filesystem::is_symlink(root_ / "link.dat"));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(boardDir_)) {
    names.insert(entry.path().filename().string());
  }
  // The exact set shows that a refused export leaves nothing behind in the board's directory,
  // neither a lock nor a temporary file.
  EXPECT_EQ(names, (std::set<std::string>{"MSGS", "VIVEDI.CNF", "forum.dat", "forum.b01"}));
}

TEST_F(ExportTest, ASymbolicLinkAsOutputIsReplacedNotFollowed) {
  const std::string target = root_ / "elsewhere";
  WriteWholeFile(target, "keep me");
  std::filesystem::create_symlink(target, root_ / "link.csv");
  const ToolRun run = Run({"export", "--output", root_ / "link.csv"});
  EXPECT_EQ(run.status, 0);
  // The file the link led to keeps its text, and the link's own name now belongs to an ordinary
  // file holding the export.
  EXPECT_EQ(ReadWholeFile(target), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(root_ / "link.csv"));
  EXPECT_EQ(ReadWholeFile(root_ / "link.csv"), Run({"export"}).out);
}

// A pipe or a device has no file to replace: the text goes into it, whether
// it is named or reached through a link, which stays; "-" is standard output.
TEST_F(ExportTest, APipeOrDeviceAsOutputIsWrittenIntoAndDashIsStandardOutput) {
  const std::string expected = Run({"export"}).out;
  const std::filesystem::path before = std::filesystem::current_path();
  // If "-" were taken for a file name, the file would appear in the working directory. Moving to
  // the test's directory lets the check below find it. The directory belongs to the whole process,
  // so it is set back before anything is checked.
  std::filesystem::current_path(root_.path());
  ToolRun run = Run({"export", "--output", "-"});
  std::filesystem::current_path(before);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
  EXPECT_FALSE(std::filesystem::exists(root_ / "-"));

  const std::string pipe = root_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink(pipe, root_ / "to-pipe.csv");
  // The pipe is tried under its own name and through a link. Replacing either would leave the
  // reader with nothing and fail the read below.
  for (const std::string& output : {pipe, root_ / "to-pipe.csv"}) {
    SCOPED_TRACE(output);
    // Open for reading first, so that the export finds its reader; the
    // small export fits the pipe's buffer.
    const FileDescriptor reader(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader.ok());
    run = Run({"export", "--output", output});
    EXPECT_EQ(run.status, 0) << run.err;
    // One byte more than expected, so that surplus output shows up as a longer read.
    std::string got(expected.size() + 1, '\0');
    EXPECT_EQ(::read(reader.get(), got.data(), got.size()), static_cast<ssize_t>(expected.size()));
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(root_ / "to-pipe.csv"));

  std::filesystem::create_symlink("/dev/null", root_ / "to-null.csv");
  run = Run({"export", "--output", root_ / "to-null.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(root_ / "to-null.csv"));
  // Writes to /dev/full fail with "no space", which shows that a failed write is reported and sets
  // the status.
  run = Run({"export", "--output", "/dev/full"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis export: cannot write /dev/full: No space left on device\n");
}

// A pipe that no program reads from is said at once, instead of holding up a
// job that waits for a reader; one with a reader is written as a shell
// writes, waiting while the reader is slower than the export.
TEST_F(ExportTest, APipeWithoutAReaderFailsAtOnceAndASlowReaderGetsEverything) {
  const std::string pipe = root_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening a pipe for writing normally blocks until a reader comes, so a command that waited
  // would hang here and never reach the checks.
  ToolRun run = Run({"export", "--output", pipe});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis export: cannot write " + pipe +
                         ": no program reads from the pipe; nothing was written\n");

  // More than a pipe holds.
  WriteBoard(MakeForumData(2000));
  const std::string expected = Run({"export"}).out;
  // A Linux pipe holds 65536 bytes by default. Text of more than twice that cannot fit, so the
  // export has to wait for the reader at least once.
  ASSERT_GT(expected.size(), 2u * 65536);
  // The order matters: a read end opened with O_NONBLOCK succeeds without a writer, and the write
  // end opened next then finds its reader. The other way round the open would block.
  const FileDescriptor reader(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
  const FileDescriptor keepOpen(::open(pipe.c_str(), O_WRONLY));  // no end of file meanwhile
  ASSERT_TRUE(reader.ok() && keepOpen.ok());
  // Clears O_NONBLOCK, so that a read on the empty pipe waits. Otherwise it would return -1 and
  // the loop below would stop before the export had begun.
  ASSERT_EQ(::fcntl(reader.get(), F_SETFL, 0), 0);
  std::string got;
  // The reader runs in its own thread and starts before the export, because Run returns only once
  // the export has handed over its text.
  std::thread slow([&] {
    char block[4096];
    // The loop ends by count: `keepOpen` holds a write end, so no end of file arrives.
    while (got.size() < expected.size()) {
      const ssize_t n = ::read(reader.get(), block, sizeof block);
      if (n <= 0) break;
      got.append(block, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  run = Run({"export", "--output", pipe});
  // `got` is shared without a lock; it may be read only after the join.
  slow.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(got, expected);
}

// A new output file is no more public than the forum data file, whatever
// the umask lets through.
TEST_F(ExportTest, ANewOutputFileHasNoBitThatTheForumDataFileLacks) {
  const std::string output = root_ / "forums.csv";
  for (const mode_t mode : {0600, 0640, 0604, 0644}) {
    SCOPED_TRACE(mode);
    // Each mode needs a new file, since an existing one would keep the permissions it has.
    std::filesystem::remove(output);
    ::chmod(forumData_.c_str(), mode);
    // With a umask of 0 nothing is masked out, so the mode seen below is the one the export chose.
    // It is restored before the checks, as it applies to the whole process.
    const mode_t before = ::umask(0);
    const ToolRun run = Run({"export", "--output", output});
    ::umask(before);
    EXPECT_EQ(run.status, 0) << run.err;
    // The mask 07777 also covers the set-id and sticky bits. A data file of mode 0604, for
    // example, must give an output of exactly 0604.
    EXPECT_EQ(StatusOf(output).st_mode & 07777, mode);
  }
}

// The names of the process's own descriptors are written into as they are;
// /dev/stdout is never replaced by a file, whatever standard output is.
TEST_F(ExportTest, TheNameOfAnOpenDescriptorIsWrittenIntoNeverReplaced) {
  const std::string expected = Run({"export"}).out;
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    const ToolRun run = Run({"export", "--output", name});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
  // On Linux /dev/stdout is a symbolic link, and a replaced one would now be a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));

  int ends[2];
  // With O_NONBLOCK, the read below fails at once if the export wrote nothing, where it would
  // otherwise wait forever.
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  const FileDescriptor reader(ends[0]), writer(ends[1]);
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string name = prefix + std::to_string(writer.get());
    SCOPED_TRACE(name);
    const ToolRun run = Run({"export", "--output", name});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string got(expected.size() + 1, '\0');
    EXPECT_EQ(::read(reader.get(), got.data(), got.size()), static_cast<ssize_t>(expected.size()));
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
  }
  // The read end is open but cannot be written to, so its name must give an error and not a new
  // file.
  const std::string readEnd = "/dev/fd/" + std::to_string(reader.get());
  const ToolRun run = Run({"export", "--output", readEnd});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quorbis export: cannot write " + readEnd + ": Invalid handle\n");
}

}  // namespace
}  // namespace quorbis::testing
