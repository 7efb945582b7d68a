// Whole runs over board files that are damaged, of the wrong kind, refused
// by their permissions, or full of bytes a terminal would act on. Each run
// ends with its message and leaves the forum data file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "editor/item_table.h"
#include "startup/program_fixture.h"
#include "support/unprivileged.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

const std::string InvalidCommandLine = "Invalid Command Line!";

class BadFilesTest : public ProgramTest {
 protected:
  std::string config() const { return boardDir_ + "/VIVEDI.CNF"; }

  // Rows 2-3: where the single message of a refusal stands.
  std::string Message() const { return ShownFrom(2, 3); }

  // The board's directories open to everyone, so that a run without root's
  // privileges can reach the one file a case makes unreadable.
  void OpenToEveryone() {
    for (const std::string& dir : {root_.path(), root_ / "C", boardDir_, programDir_}) {
      fs::permissions(dir, fs::perms::all);
    }
    fs::permissions(forumData_, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
    fs::permissions(config(), fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
  }

  // Runs the program once without privileges and expects it to end with
  // `status` and `message` on rows 2-3. What it showed otherwise goes to the
  // test's output.
  void ExpectUnprivilegedRun(int status, const std::string& message) {
    const std::optional<bool> matched = RunUnprivileged([&] {
      try {
        const int got = Run("Q\r");
        if (got == status && Message() == message) return true;
        std::fprintf(stderr, "status %d, rows 2-3: %s\n", got, Message().c_str());
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "the run threw: %s\n", failure.what());
      }
      return false;  // never back into the test in the forked process
    });
    if (!matched) GTEST_SKIP() << "cannot run a child process without root's privileges";
    EXPECT_TRUE(*matched) << "expected status " << status << " and: " << message;
  }
};

TEST_F(BadFilesTest, EveryConfigurationShorterThanTheForumCountIsRefused) {
  const std::string full = MakeConfig("C:\\ORV", "FORUM", 3);
  const std::string message = "Incomplete " + config() + " (Configuration) File!";
  for (size_t length = 0; length < static_cast<size_t>(ConfigMinimumSize); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    terminal_ = RecordingTerminal();
    WriteConfig(full.substr(0, length));

    EXPECT_EQ(Run(""), ExitStartupRefused);

    ASSERT_EQ(Message(), message);
    EXPECT_EQ(terminal_.bells(), 1);
    EXPECT_EQ(terminal_.keysWaited(), 0);
    EXPECT_FALSE(fs::exists(workCopy_));
  }
  EXPECT_EQ(Stamp(forumData_), original_);
}

TEST_F(BadFilesTest, AConfigurationThatIsADirectoryIsNoConfiguration) {
  fs::remove(config());
  fs::create_directory(config());

  EXPECT_EQ(Run(""), ExitInvalidCommandLine);

  EXPECT_EQ(Shown(2), InvalidCommandLine);
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_FALSE(fs::exists(workCopy_));
  EXPECT_EQ(Stamp(forumData_), original_);
}

TEST_F(BadFilesTest, AForumDataFileThatIsADirectoryIsNotFound) {
  fs::rename(forumData_, root_ / "kept.dat");
  fs::create_directory(forumData_);

  EXPECT_EQ(Run(""), ExitStartupRefused);

  EXPECT_EQ(Message(), "Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!");
  EXPECT_FALSE(fs::exists(workCopy_));
  EXPECT_TRUE(fs::is_empty(forumData_));
}

TEST_F(BadFilesTest, FilesRefusedByTheirPermissionsEndTheRunWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void()> refuse;
    int status;
    std::string message;
  };
  const Case cases[] = {
      // A configuration that cannot be opened is not there to be read.
      {"configuration unreadable", [&] { fs::permissions(config(), fs::perms::none); },
       ExitInvalidCommandLine, InvalidCommandLine},
      {"forum data file unreadable", [&] { fs::permissions(forumData_, fs::perms::none); },
       ExitStartupRefused, "Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!"},
      {"old working copy in a directory that forbids deleting it",
       [&] {
         WriteWholeFile(workCopy_, "an earlier run's copy");
         fs::permissions(boardDir_, fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
       },
       ExitStartupRefused, "Cannot Delete " + workCopy_ + " (Temporary Forum Data) File!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    fs::permissions(boardDir_, fs::perms::all);
    fs::remove_all(workCopy_);
    OpenToEveryone();
    c.refuse();

    ExpectUnprivilegedRun(c.status, c.message);
    if (IsSkipped()) return;

    fs::permissions(forumData_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Stamp(forumData_), original_);
  }
  fs::permissions(boardDir_, fs::perms::all);
  EXPECT_EQ(ReadWholeFile(workCopy_), "an earlier run's copy");
}

TEST_F(BadFilesTest, AForumDataFileThatIsTheWorkingCopyIsNotDeleted) {
  // Program and forum data in the board directory, the configuration naming
  // the working copy's own name: deleting the "old working copy" would
  // delete the forum data.
  const std::string inBoard = boardDir_ + "/TMPFORUM.DAT";
  fs::rename(forumData_, inBoard);
  WriteConfig(MakeConfig("C:\\ORV", "tmpforum", 3));

  EXPECT_EQ(Run({}, "Q\r", boardDir_ + "/quorbis"), ExitStartupRefused);

  EXPECT_EQ(Message(), "Cannot Delete " + inBoard + " (Temporary Forum Data) File!");
  EXPECT_EQ(Stamp(inBoard), original_);
}

TEST_F(BadFilesTest, ForumsPastTheEndOfTheFileListEmptyAndAnEditThereExtendsItToWholeRecords) {
  WriteConfig(MakeConfig("C:\\ORV", "FORUM", 65535));

  // Forum 10 on the first page, and the very last forum, both past the three records.
  EXPECT_EQ(Run("10\rb\ry\r65535\rc\ry\rQ\rY\r"), ExitNormal);

  const std::vector<Screen> pages = terminal_.CommandScreens();
  ASSERT_GE(pages.size(), 1u);
  EXPECT_NE(pages[0].RowText(3).find("Configured Forums : 65535"), std::string::npos);
  EXPECT_EQ(pages[0].RowText(12).substr(0, 16), "      3  Forum 3");
  for (int row = 13; row <= 19; ++row) {
    const std::string text = pages[0].RowText(row);
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string number = std::to_string(row - 9);
    EXPECT_EQ(text.substr(0, 9), std::string(7 - number.size(), ' ') + number + "  ");
    EXPECT_EQ(text.substr(9, 20), std::string(20, '\0'));  // the name
    EXPECT_EQ(text[32], '\0');                             // flag A
  }
  EXPECT_EQ(pages.back().RowText(19)[35], 'Y');  // forum 10's item B, read back

  // Every record up to the last one edited is whole, NUL-filled past the three.
  std::string expected = original_.bytes;
  expected.resize(static_cast<size_t>(RecordOffset(65536)), '\0');
  expected.replace(static_cast<size_t>(RecordOffset(10) + 116), 2, std::string("Y\0", 2));
  expected.replace(static_cast<size_t>(RecordOffset(65535) + 118), 2, std::string("Y\0", 2));
  const std::string saved = ReadWholeFile(forumData_);
  EXPECT_EQ(saved.size(), expected.size());
  EXPECT_TRUE(saved == expected);  // 14 MB: no dump of the difference
}

TEST_F(BadFilesTest, RecordsOfControlAndHighBytesListAsTheirBytes) {
  // One record filled with each byte, then names that would steer a terminal.
  std::vector<std::string> records;
  for (int byte : {0x00, 0x1B, 0x7F}) records.emplace_back(RecordSize, static_cast<char>(byte));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    records.emplace_back(RecordSize, static_cast<char>(byte));
  }
  const std::string names[] = {"\x1b[2J\x1b[H", "\x1b]0;title\x07",
                               "\x9b"
                               "31mred",
                               "\r\n\b\t\x07\x0c", "\x1bP+q\x1b\\"};
  for (const std::string& name : names) {
    std::string padded = name;
    padded.resize(20, '\x1b');  // a blank would be trimmed from the list
    records.push_back(RecordBuilder(1).Raw(0, padded).bytes());
  }
  std::string data;
  for (const std::string& record : records) data += record;
  WriteWholeFile(forumData_, data);
  const int count = static_cast<int>(records.size());
  WriteConfig(MakeConfig("C:\\ORV", "FORUM", static_cast<uint16_t>(count)));
  const FileStamp before = Stamp(forumData_);

  const int pageCount = (count + 9) / 10;
  EXPECT_EQ(Run(std::string(static_cast<size_t>(pageCount - 1), '\r') + "Q\r"), ExitNormal);

  const std::vector<Screen> pages = terminal_.CommandScreens();
  ASSERT_EQ(pages.size(), static_cast<size_t>(pageCount));
  for (int forum = 1; forum <= count; ++forum) {
    SCOPED_TRACE("forum " + std::to_string(forum));
    const std::string& record = records[static_cast<size_t>(forum - 1)];
    const std::string row =
        pages[static_cast<size_t>((forum - 1) / 10)].RowText(10 + (forum - 1) % 10);
    EXPECT_EQ(row.substr(9, 20), record.substr(0, 20));
    for (int item = 0; item < 16; ++item) {
      const ForumField* flag = FindField(0, static_cast<char>('A' + item));
      ASSERT_NE(flag, nullptr);
      EXPECT_EQ(row[static_cast<size_t>(32 + 3 * item)], record[static_cast<size_t>(flag->offset)]);
    }
  }
  EXPECT_EQ(terminal_.bells(), 0);
  EXPECT_EQ(Stamp(forumData_), before);
}

}  // namespace
}  // namespace quorbis::testing
