/*
 * Runs the whole program on a temporary board, makes it fail partway, and checks what the user
 * sees and what stays on disk. FatalError and bad_alloc are caught within the run and come back as
 * ExitFatalError with a four-line screen, while SignalExit passes out to the caller. Either way
 * the forum data file must keep its content and modification time, and the board lock must be free
 * again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "startup/program_fixture.h"
#include "support/fatal_error.h"

namespace quorbis::testing {
namespace {

class FatalErrorTrapTest : public ProgramTest {
 protected:
  void ExpectTrapScreen(const std::string& number, const std::string& name) {
    EXPECT_EQ(Shown(1), "Fatal Error #" + number);
    EXPECT_EQ(Shown(2), name);
    EXPECT_EQ(Shown(3), "Your Original FORUM.DAT File Is Unchanged.");
    EXPECT_EQ(Shown(4), "Exiting Program...");
    for (int row = 1; row <= 4; ++row) {
      EXPECT_EQ(int{terminal_.shown().At(row, 1).attribute}, 0x0D) << "row " << row;
    }
    // Blank rows down to the last show that nothing of the interrupted display is left.
    for (int row = 5; row <= 25; ++row) EXPECT_EQ(Shown(row), "") << "row " << row;
  }
};

TEST_F(FatalErrorTrapTest, AFailureDuringTheRunClearsTheScreenAndReportsIt) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string number, name;
  };
  const Case cases[] = {
      {"device failure", [] { throw FatalError(RuntimeError::DeviceIoError); }, "57",
       "Device I/O error"},
      {"disk full", [] { throw FatalError(RuntimeError::DiskFull); }, "61", "Disk full"},
      {"memory exhausted", [] { throw std::bad_alloc(); }, "7", "Out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    // The failure strikes in the middle of an edit, with the working copy open.
    terminal_.At(3, c.fail);

    EXPECT_EQ(Run("3\rb\ry\rQ\r"), ExitFatalError);

    ExpectTrapScreen(c.number, c.name);
    EXPECT_EQ(Stamp(forumData_), original_);
    EXPECT_TRUE(BoardUnlocked());  // given up with the run
  }
}

TEST_F(FatalErrorTrapTest, AProgramPathWithoutADirectoryIsAnIllegalFunctionCall) {
  // The third argument replaces the fixture's usual program path with a bare name, which has no
  // directory part.
  EXPECT_EQ(Run({boardDir_}, "", "quorbis"), ExitFatalError);
  ExpectTrapScreen("5", "Illegal function call");
  EXPECT_EQ(terminal_.keysWaited(), 0);
  EXPECT_EQ(Stamp(forumData_), original_);
}

TEST_F(FatalErrorTrapTest, ASignalEndsTheRunWithoutTheTrapAndWithoutSaving) {
  terminal_.At(7, [] { throw SignalExit{15}; });  // at the save question
  terminal_.Type("3\rb\ry\rQ\rY\r");
  {
    // The inner block destroys the Program before the lock is tested below.
    Program program(terminal_, programDir_ + "/quorbis", {boardDir_}, DriveMap{});
    EXPECT_THROW(program.Run(), SignalExit);
  }
  EXPECT_EQ(Stamp(forumData_), original_);
  EXPECT_TRUE(BoardUnlocked());
}

}  // namespace
}  // namespace quorbis::testing
