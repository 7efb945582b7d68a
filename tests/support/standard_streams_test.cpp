#include "support/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/board_fixture.h"

namespace quorbis {
namespace {

using testing::TempDir;
using testing::WriteWholeFile;

// In a child of its own, as the descriptors and the signal action are the
// process's: standard output started closed is held read-only, so that the
// next file opened does not become standard output, and a write there fails.
TEST(StandardStreams, AClosedStandardDescriptorIsHeldSoNoFileTakesItsNumber) {
  TempDir dir;
  WriteWholeFile(dir / "file", "data");
  EXPECT_EXIT(
      {
        ::close(1);
        if (!HoldClosedStandardDescriptors()) _exit(10);
        const int flags = ::fcntl(1, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) != O_RDONLY) _exit(11);
        if (::write(1, "x", 1) != -1 || errno != EBADF) _exit(12);
        const int file = ::open((dir / "file").c_str(), O_RDONLY);
        _exit(file > 2 ? 0 : 13);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StandardStreams, AReaderThatWentAwayIsAFailedWrite) {
  EXPECT_EXIT(
      {
        IgnoreBrokenPipes();
        int ends[2];
        if (::pipe(ends) != 0) _exit(10);
        ::close(ends[0]);
        _exit(::write(ends[1], "x", 1) == -1 && errno == EPIPE ? 0 : 11);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorbis
