// Who other than root could change where a path leads: the directories on
// the way, the links followed, the sticky rule and a file's own bits. The
// account is nobody (65534); uid 4242 has no entry in the account database.
#include "support/path_writers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/board_fixture.h"
#include "support/posix_files.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Bbs = 65534;

// Each case builds a small tree with chosen owners and modes, walks one path through it and
// compares the verdict: root alone, one other account, or refused because several accounts could
// interfere.
TEST(PathWritersTest, TheWayToAPathDecidesWhoCouldRedirectIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "owners can be given only as root";
  using Kind = PathVerdict::Kind;
  using Last = PathWriters::Last;
  struct Case {
    const char* what;
    // Makes the tree under `top` (root's, 0755) and gives the path walked.
    std::function<std::string(const std::string& top)> make;
    // How the end of the path counts. Entry looks at who can replace the name and ignores the
    // file's own owner, File adds the file itself, and Directory treats it as a place where files
    // are made, where the sticky bit is no excuse.
    Last last;
    Kind kind;
    // Tells something for OneAccount alone; the other verdicts are expected to leave it 0.
    uid_t account;
  };
  // The mode is set by chmod because a mode given at creation is cut by the umask: 0777 would
  // commonly end as 0755, and the case of a directory open to all would test nothing.
  const auto dir = [](const std::string& path, mode_t mode, uid_t owner) {
    fs::create_directory(path);
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  };
  const auto file = [](const std::string& path, mode_t mode, uid_t owner) {
    WriteWholeFile(path, "x");
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  };
  const Case cases[] = {
      {"root's all the way", [&](const std::string& top) { return dir(top + "/b", 0755, 0); },
       Last::Directory, Kind::RootOnly, 0},
      {"the account's directory",
       [&](const std::string& top) { return dir(top + "/b", 0755, Bbs); }, Last::Directory,
       Kind::OneAccount, Bbs},
      {"a directory of root's every account may write",
       [&](const std::string& top) { return dir(top + "/b", 0777, 0); }, Last::Directory,
       Kind::Refused, 0},
      {"root's entry in a sticky directory on the way",
       [&](const std::string& top) { return dir(dir(top + "/t", 01777, 0) + "/b", 0755, 0); },
       Last::Directory, Kind::RootOnly, 0},
      {"the account's entry in a sticky directory on the way",
       [&](const std::string& top) { return dir(dir(top + "/t", 01777, 0) + "/b", 0755, Bbs); },
       Last::Directory, Kind::OneAccount, Bbs},
      {"a sticky directory the files are made in",
       [&](const std::string& top) { return dir(top + "/t", 01777, 0); }, Last::Directory,
       Kind::Refused, 0},
      {"a directory of the account's above root's",
       [&](const std::string& top) { return dir(dir(top + "/a", 0755, Bbs) + "/b", 0755, 0); },
       Last::Directory, Kind::OneAccount, Bbs},
      {"a link of root's into the account's directory",
       [&](const std::string& top) {
         const std::string target = dir(top + "/a", 0755, Bbs);
         // The relative target is resolved from the directory holding the link: from top, ../top/a
         // climbs to the temporary directory and comes back down to a. The walk thus has to handle
         // both '..' and a link.
         fs::create_symlink("../" + fs::path(top).filename().string() + "/a", top + "/link");
         // The file is root's, so the account can enter the verdict only through the directory
         // behind the link.
         return top + "/link/" + NameOf(file(target + "/f", 0644, 0));
       },
       Last::Entry, Kind::OneAccount, Bbs},
      {"the account's file, its content no matter",
       [&](const std::string& top) { return file(top + "/f", 0644, Bbs); }, Last::Entry,
       Kind::RootOnly, 0},
      {"the account's file, its content read",
       [&](const std::string& top) { return file(top + "/f", 0644, Bbs); }, Last::File,
       Kind::OneAccount, Bbs},
      {"two accounts",
       [&](const std::string& top) { return file(dir(top + "/a", 0755, Bbs) + "/f", 0644, 4242); },
       Last::File, Kind::Refused, 0},
      {"a file missing in the account's directory",
       [&](const std::string& top) { return dir(top + "/a", 0755, Bbs) + "/missing"; }, Last::Entry,
       Kind::OneAccount, Bbs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir temp;
    // Sets a known mode on the directory above top, since it lies on the walked way and its bits
    // count in each verdict.
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    const std::string top = temp / "top";
    fs::create_directory(top);
    // A fresh object for each case: Walk gathers who could interfere and Decide judges what was
    // gathered, so findings must not carry over.
    PathWriters writers;
    writers.Walk(c.make(top), c.last);
    const PathVerdict verdict = writers.Decide();
    EXPECT_EQ(verdict.kind, c.kind) << verdict.reason;
    EXPECT_EQ(verdict.account, c.account);
    if (c.kind == Kind::Refused) {
      // A refusal has to say what can be changed and by whom, not just fail.
      EXPECT_NE(verdict.reason.find(" can be changed by "), std::string::npos);
    }
  }
}

TEST(PathWritersTest, ARelativePathIsWalkedFromTheCurrentDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "owners can be given only as root";
  const TempDir temp;
  // The path given below never names this directory, so its owner can turn up in the verdict only
  // if the walk starts from the current directory.
  ASSERT_EQ(::chown(temp.path().c_str(), Bbs, Bbs), 0);
  fs::create_directory(temp / "x");
  const fs::path before = fs::current_path();
  fs::current_path(temp.path());
  PathWriters writers;
  // Goes into x and back out, then ends at f, which does not exist; for Entry the directory that
  // would hold it is what matters.
  writers.Walk("./x/../f", PathWriters::Last::Entry);
  // Restored before the checks and before temp is removed, so the process is not left standing in
  // a deleted directory.
  fs::current_path(before);
  const PathVerdict verdict = writers.Decide();
  EXPECT_EQ(verdict.kind, PathVerdict::Kind::OneAccount);
  EXPECT_EQ(verdict.account, Bbs);
}

}  // namespace
}  // namespace quorbis::testing
