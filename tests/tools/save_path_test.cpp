// Each command that writes the forum data file goes through the safe save,
// whose backups are shifted only once the new file is in place: a save whose
// final rename fails leaves every backup as it was, the one a restore was
// asked for included.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "common/fault_injection.h"
#include "tools/tool_fixture.h"

namespace quorbis::testing {
namespace {

// The board with forum 1's MaxMessageLines at `lines`.
std::string WithLines(int lines) {
  return RecordBuilder(1).Integer("MaxMessageLines", lines).bytes() +
         MakeForumData(3).substr(RecordSize);
}

class SavePathTest : public ToolTest {
 protected:
  std::string Backup(int number) const { return boardDir_ + "/forum.b0" + std::to_string(number); }

  // forum.dat with 400 lines, its backups 300, 200 and 100.
  void PrepareBackups() {
    WriteBoard(WithLines(400));
    for (int n = 1; n <= 3; ++n) WriteWholeFile(Backup(n), WithLines(400 - 100 * n));
  }

  void ExpectBackupsUnchanged() const {
    EXPECT_EQ(ForumData(), WithLines(400));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadWholeFile(Backup(n)), WithLines(400 - 100 * n)) << n;
    // Nothing left behind either.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(boardDir_)) {
      if (!entry.is_directory()) files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{".quorbis.lock", "VIVEDI.CNF", "forum.dat", "forum.b01",
                                            "forum.b02", "forum.b03"}));
  }
};

TEST_F(SavePathTest, AFinalRenameThatFailsLeavesEveryBackupAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {"set", {"set", "1", "MaxMessageLines=555"}, ""},
      {"import", {"import", "-"}, "Number,MaxMessageLines\r\n1,555\r\n"},
      // The oldest backup: the very content asked for would go first in
      // the old order.
      {"restore of the oldest", {"restore", "3"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareBackups();
    ToolRun run;
    {
      // The first rename of a save is its final one; the shift comes after.
      const InjectedFault fault(FaultyCall::Renameat, EIO, 1);
      run = Run(c.arguments, true, c.input);
      EXPECT_EQ(fault.failures(), 1);
    }
    EXPECT_EQ(run.status, ToolRefused);
    EXPECT_EQ(run.err,
              "quorbis " + c.arguments[0] +
                  ": cannot replace C:\\ORV\\FORUM.DAT: General failure; it is unchanged\n");
    ExpectBackupsUnchanged();
  }
}

TEST_F(SavePathTest, ADirectoryThatCannotBeFlushedAfterTheRenameIsAWarning) {
  PrepareBackups();
  ToolRun run;
  {
    // The new file's flush first, then the directory's after the rename.
    const InjectedFault fault(FaultyCall::Fsync, EIO, 2);
    run = Run({"set", "1", "MaxMessageLines=555"});
  }
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "quorbis set: saved, but the directory of C:\\ORV\\FORUM.DAT could not be flushed "
            "to disk: General failure\n");
  EXPECT_EQ(ForumData(), WithLines(555));
  EXPECT_EQ(ReadWholeFile(Backup(1)), WithLines(400));
  EXPECT_EQ(ReadWholeFile(Backup(3)), WithLines(200));
}

TEST_F(SavePathTest, AnAppendOnlyForumDataFileRefusesTheSaveAndLosesNoBackup) {
  // The file system must know the append-only attribute, and the test may
  // set it only as root.
  WriteBoard(WithLines(100));
  for (const int lines : {200, 300, 400}) {
    ASSERT_EQ(Run({"set", "1", "MaxMessageLines=" + std::to_string(lines)}).status, 0);
  }
  ASSERT_EQ(ReadWholeFile(Backup(3)), WithLines(100));
  const FileDescriptor file(::open(forumData_.c_str(), O_RDONLY | O_CLOEXEC));
  int flags = 0;
  if (::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0) {
    GTEST_SKIP() << "the file system has no attributes: " << std::strerror(errno);
  }
  flags |= FS_APPEND_FL;
  if (::ioctl(file.get(), FS_IOC_SETFLAGS, &flags) != 0) {
    GTEST_SKIP() << "cannot make a file append-only here: " << std::strerror(errno);
  }
  struct Clear {
    int fd, flags;
    ~Clear() {
      const int cleared = flags & ~FS_APPEND_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &cleared);
    }
  } clear{file.get(), flags};

  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    const ToolRun run = Run({"set", "1", "MaxMessageLines=555"});
    EXPECT_EQ(run.status, ToolRefused);
    EXPECT_EQ(run.err,
              "quorbis set: cannot replace C:\\ORV\\FORUM.DAT: Access denied (file access conflict "
              "or 'read only'); it is "
              "unchanged\n");
    ExpectBackupsUnchanged();
  }
}

}  // namespace
}  // namespace quorbis::testing
