#include "support/file_info.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/board_fixture.h"
#include "support/posix_files.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteWholeFile;

// The file type of a status, 0 for none.
mode_t TypeOf(const Result<struct stat>& status) { return status ? status->st_mode & S_IFMT : 0; }

// A directory's entry is looked at itself, a path through its links.
TEST(FileInfo, AnEntryIsItselfAndAPathLeadsThroughItsLinks) {
  TempDir dir;
  WriteWholeFile(dir / "file", "data");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "none", dir / "dangling");
  fs::create_directory(dir / "sub");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const FileDescriptor directory(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(directory.ok());

  struct Case {
    const char* name;
    mode_t entry;  // type, or 0 with the entry's errno
    int entryError;
    mode_t path;
    int pathError;
  };
  const Case cases[] = {
      {"file", S_IFREG, 0, S_IFREG, 0},
      {"link", S_IFLNK, 0, S_IFREG, 0},  // never followed as an entry
      {"dangling", S_IFLNK, 0, 0, ENOENT},
      {"sub", S_IFDIR, 0, S_IFDIR, 0},
      {"fifo", S_IFIFO, 0, S_IFIFO, 0},  // looked at, never opened
      {"none", 0, ENOENT, 0, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<struct stat> entry = StatusOfEntry(directory.get(), c.name);
    EXPECT_EQ(TypeOf(entry), c.entry);
    EXPECT_EQ(entry.code(), c.entryError);
    const Result<struct stat> path = StatusOfPath(dir / c.name);
    EXPECT_EQ(TypeOf(path), c.path);
    EXPECT_EQ(path.code(), c.pathError);
  }

  const FileDescriptor file(::open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC));
  const Result<struct stat> open = StatusOfOpen(file.get());
  ASSERT_TRUE(open);
  EXPECT_EQ(open->st_size, 4);
  EXPECT_TRUE(SameFile(*open, *StatusOfPath(dir / "link")));
  EXPECT_EQ(StatusOfOpen(-1).code(), EBADF);
}

TEST(FileInfo, OnlyADescriptorOpenForWritingMayBeWritten) {
  TempDir dir;
  WriteWholeFile(dir / "file", "data");
  struct Case {
    int access;
    bool writable;
  };
  const Case cases[] = {{O_RDONLY, false}, {O_WRONLY, true}, {O_RDWR, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    const FileDescriptor file(::open((dir / "file").c_str(), c.access | O_CLOEXEC));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(OpenForWriting(file.get()), c.writable);
  }
  FileDescriptor closed(::open((dir / "file").c_str(), O_WRONLY | O_CLOEXEC));
  const int number = closed.get();
  ASSERT_TRUE(closed.Close().ok());
  EXPECT_FALSE(OpenForWriting(number));
}

// A pipe opened not to wait is written to as a redirection writes: a write
// into a full pipe then waits for its reader instead of failing (EAGAIN).
TEST(FileInfo, WritesWaitOnceAskedTo) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  const FileDescriptor reader(ends[0]);
  const FileDescriptor writer(ends[1]);
  ASSERT_TRUE(WaitOnWrites(writer.get()));
  EXPECT_EQ(::fcntl(writer.get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(reader.get(), F_GETFL) & O_NONBLOCK, 0);  // the other end as it was
  EXPECT_EQ(WaitOnWrites(-1).code(), EBADF);
}

}  // namespace
}  // namespace quorbis
