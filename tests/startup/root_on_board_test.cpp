// The editor run as root on a board of the BBS account (nobody, 65534): it
// does only what that account could do itself, and refuses, saying why, a
// board that others could redirect.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Bbs = 65534;

class RootOnBoardTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "the rule is root's: run as root";
    ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
    GiveToBbs(boardDir_);
    for (const auto& entry : fs::directory_iterator(boardDir_)) GiveToBbs(entry.path());
    ASSERT_EQ(::mkdir(private_.c_str(), 0700), 0);
  }

  static void GiveToBbs(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), Bbs, Bbs), 0) << path;
  }

  static uid_t OwnerOf(const std::string& path) { return StatusOf(path).st_uid; }

  std::string private_ = root_ / "private";
};

TEST_F(RootOnBoardTest, APlantedForumDataLinkToRootsFileIsNeitherCopiedNorSaved) {
  const std::string victim = private_ + "/victim";
  const std::string secret(3 * RecordSize, 'R');
  WriteWholeFile(victim, secret);
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  fs::rename(forumData_, boardDir_ + "/REAL.DAT");
  fs::create_symlink(victim, forumData_);
  GiveToBbs(forumData_);

  EXPECT_EQ(Run(SaveKeys), ExitStartupRefused);
  EXPECT_EQ(ShownFrom(2, 2), "Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!");
  EXPECT_EQ(ReadWholeFile(victim), secret);
  EXPECT_EQ(Listing(private_), std::set<std::string>{"victim"});
  EXPECT_FALSE(fs::exists(workCopy_));
}

TEST_F(RootOnBoardTest, ABoardOthersCouldRedirectIsRefusedWithTheStepAndWhy) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string step;  // row 2
    std::string why;   // from row 3 on
  };
  const std::string other = root_ / "C/OTHER";
  const Case cases[] = {
      {"a board directory every account can write",
       [&] { ASSERT_EQ(::chmod(boardDir_.c_str(), 0777), 0); },
       "Cannot Read " + boardDir_ + "/VIVEDI.CNF (Configuration) File!",
       "Refused As Root: " + boardDir_ + " can be changed by every account."},
      // Found only once the configuration is read: the forum data file's
      // directory is a second account's (an ID without an entry).
      {"a forum data directory of a second account",
       [&] {
         ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
         WriteWholeFile(other + "/FORUM.DAT", MakeForumData(3));
         ASSERT_EQ(::chown(other.c_str(), 4242, 4242), 0);
         WriteConfig(MakeConfig("C:\\OTHER", "FORUM", 3));
       },
       "Cannot Find C:\\OTHER\\FORUM.DAT (Forum Data) File!",
       "Refused As Root: " + boardDir_ + " can be changed by nobody, " + other + " by uid 4242."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod(boardDir_.c_str(), 0755), 0);
    c.make();
    EXPECT_EQ(Run(SaveKeys), ExitStartupRefused);
    EXPECT_EQ(ShownFrom(2, 2), c.step);
    EXPECT_EQ(ShownFrom(3, 5), c.why);
    EXPECT_EQ(Stamp(forumData_), original_);
    EXPECT_FALSE(fs::exists(workCopy_));
  }
}

TEST_F(RootOnBoardTest, RootEditsAndSavesTheAccountsBoardAsTheAccount) {
  EXPECT_EQ(Run(SaveKeys), ExitNormal);
  EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
  for (const std::string& made :
       {forumData_, workCopy_, boardDir_ + "/forum.b01", boardDir_ + "/.quorbis.lock"}) {
    EXPECT_EQ(OwnerOf(made), Bbs) << made;
  }
  // Root's own IDs are back once the run is over.
  EXPECT_EQ(::geteuid(), 0u);
  EXPECT_EQ(::getuid(), 0u);
}

}  // namespace
}  // namespace quorbis::testing
