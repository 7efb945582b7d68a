// A run killed outright (SIGKILL) at random moments of the save of a
// 65,535-forum board: afterwards the forum data file is exactly the old or
// exactly the new content, never a mixture, a shorter file or no file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "common/small_disk.h"
#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int ForumCount = 65535;
constexpr int Kills = 100;
constexpr size_t FlagB = 116;  // KeepUploadsInForum, item B of the first display

// The whole file in one read: the 14 MB are read a hundred times.
std::string ReadQuickly(const std::string& path) {
  std::string bytes(static_cast<size_t>(fs::file_size(path)), '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : ::read(fd, bytes.data(), bytes.size());
  if (fd >= 0) ::close(fd);
  if (got != static_cast<ssize_t>(bytes.size())) bytes = "unreadable";
  return bytes;
}

class SaveKillTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // On a RAM disk where there is one, so that a hundred saves of 14 MB
    // take seconds; the kills are the same on any file system.
    disk_ = std::make_unique<SmallDisk>(root_.path(), 128u << 20);
    fs::create_directories(programDir_);
    fs::create_directories(boardDir_);
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", ForumCount));
  }

  // The program in a child process: forum 3's flag B toggled from `from`,
  // quit, save. It writes one byte to `ready` when the save's answer is
  // about to be given, and ends with the run's status.
  pid_t StartSavingRun(char from, int ready) {
    const pid_t child = fork();
    if (child != 0) return child;
    RecordingTerminal terminal;
    const std::string keys = std::string("3\rb\r") + (from == 'Y' ? "n" : "y") + "\rQ\rY\r";
    terminal.Type(keys);
    terminal.At(keys.size() - 1, [ready] {
      const char byte = 1;
      if (::write(ready, &byte, 1) != 1) _exit(100);
    });
    Program program(terminal, programDir_ + "/quorbis", {boardDir_}, DriveMap{});
    _exit(program.Run());
  }

  std::unique_ptr<SmallDisk> disk_;
};

TEST_F(SaveKillTest, TheForumDataFileIsAlwaysTheOldOrTheNewContent) {
  // The two contents a save turns into each other.
  std::string withN = MakeForumData(ForumCount);
  std::string withY = withN;
  withY[static_cast<size_t>(RecordOffset(3)) + FlagB] = 'Y';
  WriteWholeFile(forumData_, withN);
  char current = 'N';

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  auto waitReady = [&] {
    char byte = 0;
    return ::read(pipeEnds[0], &byte, 1) == 1;
  };

  // One uninterrupted save gives the span over which the kills fall.
  const pid_t first = StartSavingRun(current, pipeEnds[1]);
  ASSERT_TRUE(waitReady());
  const Clock::time_point saveStart = Clock::now();
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  const auto span = Clock::now() - saveStart;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitNormal) << status;
  ASSERT_TRUE(ReadWholeFile(forumData_) == withY);
  current = 'Y';

  std::random_device seeds;
  const unsigned seed = seeds();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delay(
      0, std::chrono::duration_cast<std::chrono::microseconds>(span).count() * 11 / 10);
  int killedBeforeRename = 0, killedAfterRename = 0, finished = 0, temporariesLeft = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    const pid_t child = StartSavingRun(current, pipeEnds[1]);
    ASSERT_TRUE(waitReady());
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status);
    if (!killed) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitNormal) << status;
      ++finished;
    }

    const std::string after = ReadQuickly(forumData_);
    const bool old = after == (current == 'Y' ? withY : withN);
    const bool saved = after == (current == 'Y' ? withN : withY);
    ASSERT_TRUE(old || saved) << "forum data file of " << after.size() << " bytes";
    if (killed) ++(saved ? killedAfterRename : killedBeforeRename);
    if (saved) current = current == 'Y' ? 'N' : 'Y';

    // A save killed before its rename leaves its temporary copy; remove it
    // for the next round.
    for (const std::string& name : Listing(boardDir_)) {
      if (name != "VIVEDI.CNF" && name != "forum.dat") {
        fs::remove(boardDir_ + "/" + name);
        ++temporariesLeft;
      }
    }
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  RecordProperty("killed_before_rename", killedBeforeRename);
  RecordProperty("killed_after_rename", killedAfterRename);
  RecordProperty("finished", finished);
  std::printf("%d kills: %d before the rename, %d after it, %d saves finished first, "
              "%d temporary copies left; save span %lld us\n",
              Kills, killedBeforeRename, killedAfterRename, finished, temporariesLeft,
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::microseconds>(span).count()));
  // Kills that fell inside the save, or the test proved nothing.
  EXPECT_GT(killedBeforeRename, 0);
}

}  // namespace
}  // namespace quorbis::testing
