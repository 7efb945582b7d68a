// Whole runs that take their changes back with U: once every change is
// undone, Q ends the run without the save question, and the working copy
// is the forum data file again byte for byte, its length too.
#include <gtest/gtest.h>

#include <string>

#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

class UndoQuitTest : public ProgramTest {};

TEST_F(UndoQuitTest, QAsksTheSaveQuestionOnlyWhileAChangeIsLeft) {
  const std::string question = "Save New FORUM.DAT? [Y/N], [Enter] = No : N";
  struct Case {
    std::string what;
    std::string keys;
    bool asked;
    bool copyAsTheForumData;  // the working copy holds the forum data file's bytes
  };
  const Case cases[] = {
      {"one edit undone", EditThird + "U\rQ\r", false, true},
      {"two edits, both undone", EditThird + "1-3\rc\ry\rU\rU\rQ\r", false, true},
      {"two edits, one undone", EditThird + "1-3\rc\ry\rU\rQ\rN\r", true, false},
      {"an undo with nothing to undo", "U\rQ\r", false, true},
      // Only undo takes a change back: the same bytes again by hand are a
      // change of their own.
      {"changed back by hand", EditThird + "3\rb\rn\rQ\rN\r", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    EXPECT_EQ(Run(c.keys), ExitNormal);
    EXPECT_EQ(terminal_.keysLeft(), 0u);
    EXPECT_EQ(Shown(21) == question, c.asked) << Shown(21);
    EXPECT_EQ(Stamp(forumData_), original_);
    EXPECT_EQ(ReadWholeFile(workCopy_) == original_.bytes, c.copyAsTheForumData);
  }
}

TEST_F(UndoQuitTest, AnUndoCutsTheWorkingCopyBackToTheShortForumDataFile) {
  // Three records of five forums: an edit of forum 5 makes the working copy
  // five whole records; its undo makes it three again.
  WriteConfig(MakeConfig("C:\\ORV", "FORUM", 5));
  struct Case {
    std::string keys;
    size_t records;
  };
  const Case cases[] = {
      {"5\rb\ry\rQ\rN\r", 5},
      {"5\rb\ry\rU\rQ\r", 3},
      {"4\rb\ry\r5\rb\ry\rU\rQ\rN\r", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    terminal_ = RecordingTerminal();
    EXPECT_EQ(Run(c.keys), ExitNormal);
    EXPECT_EQ(terminal_.keysLeft(), 0u);
    const std::string copy = ReadWholeFile(workCopy_);
    EXPECT_EQ(copy.size(), c.records * RecordSize);
    EXPECT_EQ(copy.substr(0, original_.bytes.size()), original_.bytes);
    EXPECT_EQ(Stamp(forumData_), original_);
  }
}

}  // namespace
}  // namespace quorbis::testing
