/*
 * Checks that a failed read is reported as an error and not taken for the end of a file, first in
 * RecordReader and then in WriteFileChanges, which compares two files. The failing descriptor is a
 * directory, which opens for reading without trouble but cannot be read.
 */
#include "tools/board/file_changes.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/posix_files.h"
#include "tool_fixture.h"
#include "tools/board/record_reader.h"

namespace quorbis::testing {
namespace {

// A directory opened where a forum data file should be: every read of it
// fails (EISDIR), as a failing disk would.
class UnreadableSideTest : public ToolTest {
 protected:
  FileDescriptor Data() { return FileDescriptor(::open(forumData_.c_str(), O_RDONLY)); }
  FileDescriptor Directory() { return FileDescriptor(::open(boardDir_.c_str(), O_RDONLY)); }
};

TEST_F(UnreadableSideTest, TheReaderEndsWithTheFailedRead) {
  const FileDescriptor directory = Directory();
  ASSERT_TRUE(directory.ok());
  RecordReader records(directory.get());
  std::string_view record;
  EXPECT_FALSE(records.Next(record));
  ASSERT_FALSE(records.status());
  EXPECT_EQ(records.status().code(), EISDIR);

  // The same loop over a readable file is the counterpart: Next also returns false at its end, so
  // only status tells a finished file from a failed one.
  const FileDescriptor data = Data();
  RecordReader whole(data.get());
  while (whole.Next(record)) {
  }
  EXPECT_TRUE(whole.status());
  EXPECT_EQ(whole.wholeRecords(), 3);
}

TEST_F(UnreadableSideTest, TheComparisonNamesTheFileThatCouldNotBeRead) {
  // Each side fails once while the other is readable; the error must carry the name passed with
  // the failing descriptor.
  for (const bool oldFails : {true, false}) {
    const FileDescriptor data = Data();
    const FileDescriptor directory = Directory();
    ASSERT_TRUE(data.ok() && directory.ok());
    StringSink out;
    ChangeOutput changes(out, false);
    const Result<FileChanges> compared =
        oldFails ? WriteFileChanges(directory.get(), "OLD", data.get(), "NEW", changes)
                 : WriteFileChanges(data.get(), "OLD", directory.get(), "NEW", changes);
    ASSERT_FALSE(compared) << oldFails;
    EXPECT_EQ(compared.error().code, EISDIR);
    EXPECT_EQ(compared.error().what, oldFails ? "OLD" : "NEW");
  }
}

}  // namespace
}  // namespace quorbis::testing
