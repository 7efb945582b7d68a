// Run as root, the commands do to a board only what the account that could
// have redirected them could do itself. The board belongs to nobody (65534),
// which stands for the BBS account; root's own files lie in a 0700
// directory of root's.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "record/board_account.h"
#include "record/board_location.h"
#include "support/file_status.h"
#include "support/path_writers.h"
#include "support/unprivileged.h"
#include "tools/tool_fixture.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Bbs = 65534;
constexpr gid_t BbsGroup = 65534;

uid_t OwnerOf(const std::string& path) { return StatusOf(path).st_uid; }

class RootOnBoardTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "the rule is root's: run as root";
    // The way to the board is root's and open to look at; the board is the
    // BBS account's.
    ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
    GiveToBbs(boardDir_);
    ASSERT_EQ(::mkdir(private_.c_str(), 0700), 0);
  }

  static void GiveToBbs(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), Bbs, BbsGroup), 0) << path;
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), Bbs, BbsGroup), 0) << entry.path();
    }
  }

  // The link `name` in the board directory to `target`, as the BBS account
  // plants it.
  void Plant(const std::string& name, const std::string& target) {
    const std::string link = boardDir_ + "/" + name;
    fs::remove(link);
    fs::create_symlink(target, link);
    GiveToBbs(link);
  }

  std::string private_ = root_ / "private";
};

TEST_F(RootOnBoardTest, APlantedForumDataLinkLeadsNoCommandToRootsFile) {
  const std::string victim = private_ + "/victim";
  std::string secret;
  while (secret.size() < 3 * RecordSize) secret += "ROOT PRIVATE ";
  secret.resize(3 * RecordSize);
  WriteWholeFile(victim, secret);
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  fs::rename(forumData_, boardDir_ + "/REAL.DAT");
  Plant("forum.dat", victim);

  const std::vector<std::vector<std::string>> commands = {
      {"set", "1", "KeepUploadsPrivate=Y"}, {"check"}, {"export"}, {"restore", "1"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    const ToolRun run = Run(command);
    EXPECT_EQ(run.status, ToolCannotRead) << run.err;
    EXPECT_EQ(run.out.find("ROOT PRIVATE"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("ROOT PRIVATE"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(victim), secret);
    EXPECT_EQ(Listing(private_), std::set<std::string>{"victim"});
  }
}

TEST_F(RootOnBoardTest, ADirectoryFieldLeadingOutsideTheAccountsReachChangesNothing) {
  // A directory of root's that the account can read but not write.
  const std::string outside = root_ / "C/ROOTS";
  ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
  const std::string data = MakeForumData(3);
  WriteWholeFile(outside + "/FORUM.DAT", data);
  WriteWholeFile(boardDir_ + "/VIVEDI.CNF", MakeConfig("C:\\ROOTS", "FORUM", 3));
  GiveToBbs(boardDir_ + "/VIVEDI.CNF");

  const ToolRun run = Run({"set", "1", "KeepUploadsPrivate=Y"});
  EXPECT_NE(run.status, ToolSuccess) << run.out;
  EXPECT_EQ(ReadWholeFile(outside + "/FORUM.DAT"), data);
  EXPECT_EQ(Listing(outside), std::set<std::string>{"FORUM.DAT"});
}

// A board directory without a configuration is whose it is all the same:
// its account may put a configuration there between the look and the
// opening, naming a directory of root's, and root must by then act as the
// account (or have refused) rather than as itself.
TEST_F(RootOnBoardTest, ABoardWithoutAConfigurationIsTheAccountsAllTheSame) {
  const std::string config = boardDir_ + "/VIVEDI.CNF";
  const std::string outside = root_ / "C/ROOTS";
  ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
  const std::string data = MakeForumData(3);
  WriteWholeFile(outside + "/FORUM.DAT", data);
  struct Case {
    const char* what;
    mode_t mode;  // of the board directory
    bool refused;
  };
  const Case cases[] = {{"the account's board directory", 0755, false},
                        {"a board directory every account can write", 0777, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(config);
    ASSERT_EQ(::chmod(boardDir_.c_str(), c.mode), 0);
    FileOperations files(drives_);
    BoardAccount account;
    const Result<void> taken = account.TakeBoardDirectory(files, boardDir_);
    EXPECT_EQ(!taken, c.refused) << (taken ? "" : taken.error().what);
    if (!taken) continue;
    // Made now, while root acts as the account: the account's own file.
    WriteWholeFile(config, MakeConfig("C:\\ROOTS", "FORUM", 3));
    const Result<BoardLocation> board = OpenBoard(files, boardDir_);
    ASSERT_TRUE(board);
    EXPECT_TRUE(account.TakeForumData(files, *board));
    EXPECT_EQ(::geteuid(), Bbs);
    const FileDescriptor written(::open((outside + "/FORUM.DAT").c_str(), O_WRONLY | O_CLOEXEC));
    EXPECT_FALSE(written.ok());
  }
  EXPECT_EQ(ReadWholeFile(outside + "/FORUM.DAT"), data);
}

// Whether `fd` (inotify) has seen the watched file opened.
bool SeenOpened(int fd) {
  alignas(inotify_event) char events[4096];
  return ::read(fd, events, sizeof events) > 0;
}

TEST_F(RootOnBoardTest, AnExportIntoWhatTheAccountPlantedReachesOnlyWhatItCouldItself) {
  struct Case {
    const char* what;
    std::function<std::string()> make;  // gives the node that must not be written
  };
  const std::string output = boardDir_ + "/forums.csv";
  const Case cases[] = {
      {"a link to a device node of root's",
       [&] {
         const std::string node = private_ + "/null";
         EXPECT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
         Plant("forums.csv", node);
         return node;
       }},
      {"a link to a pipe of root's",
       [&] {
         const std::string node = private_ + "/pipe";
         EXPECT_EQ(::mkfifo(node.c_str(), 0600), 0);
         Plant("forums.csv", node);
         return node;
       }},
      // A pipe that its owner has not opened for writing, not even to itself.
      {"a pipe of the account's that it may not write",
       [&] {
         EXPECT_EQ(::mkfifo(output.c_str(), 0444), 0);
         GiveToBbs(output);
         return output;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(private_);
    ASSERT_EQ(::mkdir(private_.c_str(), 0700), 0);
    fs::remove(output);
    const std::string node = c.make();
    // A reader, so that a write to a pipe finds one and does not wait.
    const FileDescriptor reader(
        fs::is_fifo(node) ? ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
    const FileDescriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_TRUE(watch.ok());
    ASSERT_GE(::inotify_add_watch(watch.get(), node.c_str(), IN_OPEN), 0);

    const ToolRun run = Run({"export", "--output", output});

    EXPECT_FALSE(SeenOpened(watch.get())) << run.err;
    if (reader.ok()) {
      char byte = 0;
      EXPECT_LE(::read(reader.get(), &byte, 1), 0);
    }
    // What was written instead is the account's own file.
    if (fs::is_regular_file(fs::symlink_status(output))) {
      EXPECT_EQ(OwnerOf(output), Bbs);
    }
  }
}

TEST_F(RootOnBoardTest, RootOnTheAccountsBoardWorksAsTheAccountAndAsItselfForItsOwnFiles) {
  const ToolRun set = Run({"set", "1", "KeepUploadsPrivate=Y"});
  ASSERT_EQ(set.status, ToolSuccess) << set.err;
  EXPECT_EQ(OwnerOf(forumData_), Bbs);
  EXPECT_EQ(OwnerOf(boardDir_ + "/forum.b01"), Bbs);
  EXPECT_EQ(OwnerOf(boardDir_ + "/.quorbis.lock"), Bbs);

  // Made in the board directory: the account's file.
  const ToolRun beside = Run({"export", "--output", boardDir_ + "/forums.csv"});
  ASSERT_EQ(beside.status, ToolSuccess) << beside.err;
  EXPECT_EQ(OwnerOf(boardDir_ + "/forums.csv"), Bbs);

  // Named by root in a directory of its own: root's file, read back as root.
  const std::string own = private_ + "/forums.csv";
  const ToolRun exported = Run({"export", "--output", own});
  ASSERT_EQ(exported.status, ToolSuccess) << exported.err;
  EXPECT_EQ(OwnerOf(own), 0u);
  ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
  const ToolRun imported = Run({"import", own});
  EXPECT_EQ(imported.status, ToolSuccess) << imported.err;

  // So is a forum data file root names for restore --file; what it saves
  // stays the account's.
  const std::string data = private_ + "/forum.dat";
  WriteWholeFile(data, MakeForumData(2));
  ASSERT_EQ(::chmod(data.c_str(), 0600), 0);
  const ToolRun restored = Run({"restore", "--file", data});
  EXPECT_EQ(restored.status, ToolSuccess) << restored.err;
  EXPECT_EQ(ForumData(), MakeForumData(2));
  EXPECT_EQ(OwnerOf(forumData_), Bbs);
}

TEST_F(RootOnBoardTest, RootOnItsOwnBoardKeepsTheForumDataFilesOwner) {
  ASSERT_EQ(::chown(boardDir_.c_str(), 0, 0), 0);
  ASSERT_EQ(::chown((boardDir_ + "/VIVEDI.CNF").c_str(), 0, 0), 0);
  const ToolRun set = Run({"set", "1", "KeepUploadsPrivate=Y"});
  ASSERT_EQ(set.status, ToolSuccess) << set.err;
  EXPECT_EQ(OwnerOf(forumData_), Bbs);
  EXPECT_EQ(OwnerOf(boardDir_ + "/.quorbis.lock"), 0u);
}

// A file root names with --file may be any account's, open to all: a forum
// data file made again from it is a new file of the board, never that
// account's nor as open as its file.
TEST_F(RootOnBoardTest, AForumDataFileMadeAgainFromAnotherAccountsFileIsNotThatAccounts) {
  constexpr uid_t Other = 4242;
  const std::string named = root_ / "open.dat";
  WriteWholeFile(named, MakeForumData(2));
  ASSERT_EQ(::chown(named.c_str(), Other, Other), 0);
  ASSERT_EQ(::chmod(named.c_str(), 0666), 0);
  struct Case {
    const char* what;
    uid_t board;  // owner of the board directory and its configuration
  };
  const Case cases[] = {{"the account's board", Bbs}, {"root's own board", 0}};
  const UmaskScope mask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chown(boardDir_.c_str(), c.board, c.board), 0);
    ASSERT_EQ(::chown((boardDir_ + "/VIVEDI.CNF").c_str(), c.board, c.board), 0);
    // Made under the configuration's spelling, as no backup is there.
    const std::string made = boardDir_ + "/FORUM.DAT";
    fs::remove(forumData_);
    fs::remove(made);
    const ToolRun run = Run({"restore", "--file", named});
    EXPECT_EQ(run.status, ToolSuccess) << run.err;
    EXPECT_EQ(ReadWholeFile(made), MakeForumData(2));
    struct stat info {};
    ASSERT_EQ(::lstat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.board);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
  }
}

TEST_F(RootOnBoardTest, TheSysopsOwnBoardWorksForTheSysop) {
  // The fixture's standard input is written beside the board.
  GiveToBbs(root_.path());
  const std::optional<bool> saved = RunUnprivileged([&] {
    return Run({"set", "1", "KeepUploadsPrivate=Y"}).status == ToolSuccess &&
           OwnerOf(forumData_) == Bbs;
  });
  if (!saved) GTEST_SKIP() << "cannot act as nobody here";
  EXPECT_TRUE(*saved);
}

TEST_F(RootOnBoardTest, ABoardOthersCouldRedirectIsRefusedSayingByWhom) {
  struct Case {
    const char* what;
    std::function<bool()> make;  // false: the case cannot be made here
    std::string path;            // what the refusal names
    std::string who;
  };
  const std::string config = boardDir_ + "/VIVEDI.CNF";
  const std::set<uid_t> nogroup = GroupMembers(BbsGroup);
  const Case cases[] = {
      {"a board directory every account can write",
       [&] { return ::chmod(boardDir_.c_str(), 0777) == 0; }, boardDir_, "every account"},
      // An ID without an entry in the account database counts as well.
      {"a board directory of one account, its configuration another's",
       [&] { return ::chown(config.c_str(), 4242, 4242) == 0; }, boardDir_,
       "nobody, " + config + " by uid 4242"},
      {"root's board directory open to a group with members",
       [&] {
         return !nogroup.empty() && ::chown(boardDir_.c_str(), 0, BbsGroup) == 0 &&
                ::chmod(boardDir_.c_str(), 0775) == 0;
       },
       boardDir_, "the group "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GiveToBbs(boardDir_);
    ASSERT_EQ(::chmod(boardDir_.c_str(), 0755), 0);
    if (!c.make()) continue;
    const std::string data = ReadWholeFile(forumData_);
    for (const char* command : {"check", "set"}) {
      const ToolRun run = Run(command == std::string("set")
                                  ? std::vector<std::string>{"set", "1", "KeepUploadsPrivate=Y"}
                                  : std::vector<std::string>{"check"});
      EXPECT_EQ(run.status, ToolCannotRead) << run.out;
      EXPECT_NE(run.err.find("quorbis " + std::string(command) + ": refused as root: "),
                std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find(c.path + " can be changed by " + c.who), std::string::npos) << run.err;
      EXPECT_EQ(ReadWholeFile(forumData_), data);
    }
  }
}

}  // namespace
}  // namespace quorbis::testing
