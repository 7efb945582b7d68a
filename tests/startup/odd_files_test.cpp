// Board files that are not files (a pipe, a device, a socket) and signals
// that arrive while the program starts or saves: each ends the run at once,
// with its message or its signal, and the forum data file as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/small_disk.h"
#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

// A socket bound at `path`, closed with the object (the name stays).
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = fd_ >= 0 && path.size() < sizeof address.sun_path &&
             ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

class OddFilesTest : public ProgramTest {
 protected:
  std::string config() const { return boardDir_ + "/VIVEDI.CNF"; }
};

TEST_F(OddFilesTest, BoardFilesThatAreNotFilesAreRefusedAtOnce) {
  // The forum data file copied from /dev/zero would fill the disk: the board
  // lies on a small one where the system allows it.
  SmallDisk disk(boardDir_, 4u << 20);
  if (disk.mounted()) {
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", 3));
  }
  const std::string cannotRead = "Cannot Read " + config() + " (Configuration) File!";
  const std::string cannotFind = "Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!";
  std::unique_ptr<BoundSocket> socket;
  struct Case {
    const char* what;
    std::string path;  // replaced by the odd file
    std::function<void(const std::string&)> make;
    int status;
    std::string message;
  };
  auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); };
  auto device = [](const char* name) {
    return [name](const std::string& path) { fs::create_symlink(name, path); };
  };
  auto bound = [&](const std::string& path) {
    socket = std::make_unique<BoundSocket>(path);
    ASSERT_TRUE(socket->bound());
  };
  const Case cases[] = {
      {"configuration a pipe", config(), fifo, ExitStartupRefused, cannotRead},
      {"configuration the empty device", config(), device("/dev/null"), ExitStartupRefused,
       cannotRead},
      {"configuration the endless device", config(), device("/dev/zero"), ExitStartupRefused,
       cannotRead},
      // A socket cannot even be opened: no configuration is there.
      {"configuration a socket", config(), bound, ExitInvalidCommandLine, "Invalid Command Line!"},
      {"forum data a pipe", forumData_, fifo, ExitStartupRefused, cannotFind},
      {"forum data the empty device", forumData_, device("/dev/null"), ExitStartupRefused,
       cannotFind},
      {"forum data the endless device", forumData_, device("/dev/zero"), ExitStartupRefused,
       cannotFind},
      {"forum data a socket", forumData_, bound, ExitStartupRefused, cannotFind},
  };
  const std::string forumBytes = MakeForumData(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!disk.mounted() && std::string(c.what).find("endless") != std::string::npos) continue;
    socket.reset();
    for (const std::string& path : {config(), forumData_, workCopy_}) fs::remove(path);
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", 3));
    WriteWholeFile(forumData_, forumBytes);
    fs::remove(c.path);
    c.make(c.path);

    // A run that waited or copied for ever would be killed as hung.
    const ChildRun run = RunInChild({boardDir_}, "Q\r", "", 5);

    ASSERT_TRUE(run.ended) << "the run hung";
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.rows[2] + (run.rows[3].empty() ? "" : run.rows[3]), c.message);
    EXPECT_FALSE(fs::exists(workCopy_));
  }
}

TEST_F(OddFilesTest, ASignalEndsTheRunAtEveryStepOfStartUpAndTheSave) {
  const std::string keys = "3\rb\ry\rQ\rY\r";
  int endedInStartUp = 0;
  int endedInTheSave = 0;
  for (int ask = 0;; ++ask) {
    SCOPED_TRACE("signal after " + std::to_string(ask) + " asks");
    terminal_ = RecordingTerminal();
    terminal_.SignalAfter(ask, SIGTERM);
    WriteWholeFile(forumData_, original_.bytes);
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
    const FileStamp before = Stamp(forumData_);

    bool signalled = false;
    try {
      EXPECT_EQ(Run(keys), ExitNormal);
    } catch (const SignalExit& exit) {
      signalled = true;
      EXPECT_EQ(exit.signal, SIGTERM);
    }
    if (!signalled) break;  // the signal came after everything

    // Ended like an abort before the save: the forum data file as it was,
    // the board free again, nothing left beside the forum data file but,
    // once the sysop said Y, the edits kept in TMPFORUM.SAV.
    const bool inTheSave = terminal_.keysLeft() == 0;  // every key taken
    EXPECT_EQ(Stamp(forumData_), before);
    EXPECT_TRUE(BoardUnlocked());
    for (const std::string& name : Listing(boardDir_)) {
      if (name == "TMPFORUM.SAV" && inTheSave) continue;
      EXPECT_EQ(boardFiles_.count(name), 1u) << name;
    }
    if (inTheSave) {
      const std::string kept = boardDir_ + "/TMPFORUM.SAV";
      EXPECT_EQ(ReadWholeFile(kept).substr(RecordOffset(3) + 116, 1), "Y");
      fs::remove(kept);
    }
    if (terminal_.keysWaited() == 0) ++endedInStartUp;
    if (inTheSave) ++endedInTheSave;
    ASSERT_LT(ask, 1000) << "the run never got past the signal";
  }
  std::printf("a signal ended %d runs in start-up, %d in the save\n", endedInStartUp,
              endedInTheSave);
  // Between the steps of start-up: the title, the configuration, the lock,
  // the old working copy, the forum data file, the copy.
  EXPECT_GE(endedInStartUp, 7);
  // The changed-meanwhile test and the copy of the save.
  EXPECT_GE(endedInTheSave, 2);
}

}  // namespace
}  // namespace quorbis::testing
