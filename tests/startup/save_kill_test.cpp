// A run killed outright (SIGKILL) at random moments of the save of a
// 65,535-forum board: afterwards the forum data file is exactly the old or
// exactly the new content, never a mixture, a shorter file or no file, and
// its numbered backups are whole files of the old content.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

  // Writes the forum data file with the time of the copy the run made.
  void PutForumData(const std::string& bytes) {
    WriteWholeFile(forumData_, bytes);
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, forumData_.c_str(), times, 0), 0);
  }

  // A run in a child process that edits forum 3, quits and answers the save
  // question. Once it waits for the answer's last key it writes one byte to
  // `reports`, and from then on serves saves: for each byte read from
  // `orders` it forks a process that goes on from that key into the save,
  // and writes to `reports` that process's id at once and its wait status
  // when it has ended. The end of `orders` ends it. So every save starts
  // from the same state, without a 14 MB start-up each time.
  pid_t StartSaveServer(int orders, int reports, std::initializer_list<int> parentsEnds) {
    const pid_t server = fork();
    if (server != 0) return server;
    for (int end : parentsEnds) ::close(end);  // else `orders` would never end
    RecordingTerminal terminal;
    const std::string keys = "3\rb\ry\rQ\rY\r";
    // Once a save has renamed its copy over the forum data file, that file
    // is another one than the one copied: the saves after it are asked
    // whether to replace it, and say Y.
    terminal.Type(keys + "Y\r");
    terminal.At(keys.size() - 1, [orders, reports] {
      const char ready = 'r';
      if (::write(reports, &ready, 1) != 1) _exit(101);
      char order;
      while (::read(orders, &order, 1) == 1) {
        const pid_t save = fork();
        if (save == 0) return;  // into the save
        int status = -1;
        if (save < 0 || ::write(reports, &save, sizeof save) != sizeof save ||
            ::waitpid(save, &status, 0) != save ||
            ::write(reports, &status, sizeof status) != sizeof status) {
          _exit(101);
        }
      }
      _exit(0);
    });
    try {
      Program program(terminal, programDir_ + "/quorbis", {boardDir_}, DriveMap{});
      _exit(program.Run());
    } catch (...) {
      _exit(103);  // never back into the test in a forked process
    }
  }

  std::unique_ptr<SmallDisk> disk_;
};

TEST_F(SaveKillTest, TheForumDataFileIsAlwaysTheOldOrTheNewContent) {
  {
    // The forums as MakeForumData makes them, but one record built and then
    // renamed: 65,535 builders are slow in a sanitizer build.
    const std::string model = RecordBuilder(1).bytes();
    std::string data;
    data.reserve(static_cast<size_t>(ForumCount) * RecordSize);
    for (int forum = 1; forum <= ForumCount; ++forum) {
      std::string name = "Forum " + std::to_string(forum);
      name.resize(20, ' ');
      data += model;
      data.replace(static_cast<size_t>(RecordOffset(forum)), name.size(), name);
    }
    PutForumData(data);
  }

  // The server is forked while this process holds no 14 MB text, so that
  // its own forks stay cheap.
  int orders[2], reports[2];
  ASSERT_EQ(::pipe(orders), 0);
  ASSERT_EQ(::pipe(reports), 0);
  const pid_t server = StartSaveServer(orders[0], reports[1], {orders[1], reports[0]});
  ASSERT_GT(server, 0);
  ::close(orders[0]);
  ::close(reports[1]);

  char ready = 0;
  ASSERT_EQ(::read(reports[0], &ready, 1), 1) << "the run ended before its save question";

  // The two contents: forum 3's flag B as N before the save, Y after it.
  const std::string before = ReadQuickly(forumData_);
  std::string after = before;
  after[static_cast<size_t>(RecordOffset(3)) + FlagB] = 'Y';
  // One save, killed after `delay` unless that is negative; its wait status.
  auto save = [&](std::chrono::microseconds delay) -> std::optional<int> {
    const char go = 'g';
    pid_t process = 0;
    int status = 0;
    if (::write(orders[1], &go, 1) != 1) return std::nullopt;
    if (::read(reports[0], &process, sizeof process) != sizeof process) return std::nullopt;
    if (delay.count() >= 0) {
      std::this_thread::sleep_for(delay);
      ::kill(process, SIGKILL);
    }
    if (::read(reports[0], &status, sizeof status) != sizeof status) return std::nullopt;
    return status;
  };

  // Uninterrupted saves give the span over which the kills fall.
  auto span = std::chrono::microseconds::max();
  for (int calibration = 0; calibration < 3; ++calibration) {
    const Clock::time_point start = Clock::now();
    const std::optional<int> whole = save(std::chrono::microseconds(-1));
    span =
        std::min(span, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
    ASSERT_TRUE(whole && WIFEXITED(*whole) && WEXITSTATUS(*whole) == ExitNormal);
    ASSERT_TRUE(ReadQuickly(forumData_) == after);
    PutForumData(before);  // as the run copied it, so that the next save asks nothing
  }

  std::random_device seeds;
  const unsigned seed = seeds();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delays(0, span.count() * 11 / 10);
  int killedBeforeRename = 0, killedAfterRename = 0, finished = 0, temporariesLeft = 0;
  // The three backups a save keeps by default; nothing past them.
  const std::set<std::string> keptBackups = BoardFiles(3);
  for (int kill = 0; kill < Kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    const std::optional<int> status = save(std::chrono::microseconds(delays(random)));
    ASSERT_TRUE(status);
    const bool killed = WIFSIGNALED(*status);
    if (!killed) {
      ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == ExitNormal) << *status;
      ++finished;
    }

    const std::string content = ReadQuickly(forumData_);
    const bool saved = content == after;
    ASSERT_TRUE(saved || content == before) << "forum data file of " << content.size() << " bytes";
    if (killed) ++(saved ? killedAfterRename : killedBeforeRename);
    if (saved) PutForumData(before);

    // The backups are whole copies of the content each save replaced, and
    // the newest is never lost: a kill inside the rotation finds it under
    // B01 or, moments before the new B01 is renamed into place, B02.
    int backups = 0;
    for (const std::string& name : Listing(boardDir_)) {
      if (boardFiles_.count(name) != 0 || keptBackups.count(name) == 0) continue;
      ASSERT_TRUE(ReadQuickly(boardDir_ + "/" + name) == before) << name;
      ++backups;
    }
    ASSERT_GT(backups, 0);
    // A save killed between naming its copy and the rename leaves it, and
    // one killed between keeping the replaced file and naming it B01 leaves
    // that: the next start-up's sweep removes the one and finishes the
    // other, and nothing else is left.
    for (const std::string& name : Listing(boardDir_)) {
      if (keptBackups.count(name) == 0 && name.find(".new-") != std::string::npos) {
        ++temporariesLeft;
      }
    }
    {
      const Result<ReplaceTarget> target = ReplaceTarget::Resolve(forumData_);
      ASSERT_TRUE(target);
      target->RemoveLeftovers(3);
    }
    for (const std::string& name : Listing(boardDir_)) {
      ASSERT_TRUE(keptBackups.count(name) != 0) << name << " left after the sweep";
    }
  }
  ::close(orders[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(server, &status, 0), server);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(reports[0]);

  std::printf(
      "%d kills: %d before the rename, %d after it, %d saves finished first, "
      "%d temporary copies left; save span %lld us\n",
      Kills, killedBeforeRename, killedAfterRename, finished, temporariesLeft,
      static_cast<long long>(span.count()));
  // Kills that fell inside the save, or the test proved nothing.
  EXPECT_GT(killedBeforeRename, 0);
  // The RAM disk has unnamed files: a copy gets its name only once complete,
  // microseconds before the rename, so a kill almost never finds it named.
  if (disk_->mounted()) {
    EXPECT_LE(temporariesLeft, 3);
  }
}

}  // namespace
}  // namespace quorbis::testing
