// The writing commands and the board's lock: refused in their own words,
// and --wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/board_lock.h"
#include "tool_fixture.h"

namespace quorbis::testing {
namespace {

// Gives each writing command something to do: a forum.b01 beside the board for restore and a CSV
// file for import. A refusal therefore comes from the lock and not from a lack of work.
class LockRefusalTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteWholeFile(boardDir_ + "/forum.b01", MakeForumData(2));
    WriteWholeFile(importFile_, "Number,NetForum\n1,Y\n");
  }
  // Each writing command, one change each.
  std::vector<std::vector<std::string>> Commands() const {
    // The first word doubles as the name the tool puts before its messages, so the tests build the
    // expected text from command[0].
    return {{"set", "1", "NetForum=Y"}, {"import", importFile_}, {"restore"}};
  }
  // Initialised while the fixture is constructed, before SetUp runs, so root_ must have its value
  // by then.
  std::string importFile_ = root_ / "forums.csv";
};

TEST_F(LockRefusalTest, EachWritingCommandRefusedByTheLockSaysSoInItsOwnWords) {
  // The test itself holds the lock, which is why the expected messages carry its own process id.
  const BoardLock editor = BoardLock::Take(boardDir_);
  ASSERT_TRUE(editor.held());
  const std::string process = " (process " + std::to_string(::getpid()) + ")";
  const std::string before = ForumData();
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  std::vector<Case> cases;
  for (const std::vector<std::string>& command : Commands()) {
    cases.push_back({command, "quorbis " + command[0] + ": the board is being edited" + process +
                                  "; nothing was written\n"});
  }
  // Waiting 0 seconds must read exactly like giving no --wait at all.
  cases.push_back({{"set", "1", "NetForum=Y", "--wait", "0"},
                   "quorbis set: the board is being edited" + process + "; nothing was written\n"});
  // Once a wait has run out the wording changes to "still being edited after 1 second", with the
  // singular for 1; this case also covers the form with an equals sign.
  cases.push_back({{"import", importFile_, "--wait=1"},
                   "quorbis import: the board is still being edited after 1 second" + process +
                       "; nothing was written\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // Comparing the data shows that "nothing was written" is true and not just said.
    EXPECT_EQ(ForumData(), before);
  }
}

TEST_F(LockRefusalTest, ALockThatCannotBeTakenIsSaidInTheCommandsWords) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string cause;
  };
  const Case cases[] = {
      {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); },
       ".quorbis.lock: Is a directory"},
      {"a symbolic link",
       [this](const std::string& path) {
         std::filesystem::create_symlink(root_ / "elsewhere", path);
       },
       ".quorbis.lock is a symbolic link, not a lock file"},
  };
  const std::string lock = boardDir_ + "/.quorbis.lock";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case made, as a link cannot be created over an existing path. For a
    // link, remove_all deletes the link and not its target.
    std::filesystem::remove_all(lock);
    c.make(lock);
    for (const std::vector<std::string>& command : Commands()) {
      const ToolRun run = Run(command);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "quorbis " + command[0] + ": cannot lock the board (" + c.cause +
                             "); nothing was written\n");
    }
  }
}

TEST_F(LockRefusalTest, ACommandWaitingForTheLockSavesOnceItIsGivenUp) {
  for (const std::vector<std::string>& command : Commands()) {
    SCOPED_TRACE(command[0]);
    // The command before has changed the board, so both files are set again; restore needs them to
    // differ, or its success would not show.
    WriteBoard(MakeForumData(3));
    WriteWholeFile(boardDir_ + "/forum.b01", MakeForumData(2));
    std::optional<BoardLock> editor = BoardLock::Take(boardDir_);
    ASSERT_TRUE(editor->held());
    // The thread uses editor by reference, so it must be joined before editor goes out of scope;
    // no ASSERT may stand in between, since an early return would destroy a joinable thread and
    // end the program.
    std::thread leaving([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      editor->Release();
    });
    std::vector<std::string> arguments = command;
    // The 60 seconds are only an upper limit, far above the 100 milliseconds until the release, so
    // a slow machine does not fail the test.
    arguments.insert(arguments.end(), {"--wait", "60"});
    const ToolRun run = Run(arguments);
    leaving.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(ForumData(), MakeForumData(3));
  }
}

}  // namespace
}  // namespace quorbis::testing
