// Root acting as another account: files made are the account's, root's own
// files are out of reach, the caller's rights come back for a moment inside
// a CallerScope and for good when the account is given up. Each case runs
// in a child process, so that the test's own IDs never change.
#include "support/acting_account.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "common/board_fixture.h"
#include "support/posix_files.h"

namespace quorbis::testing {
namespace {

constexpr uid_t Nobody = 65534;

// `check` in a child: true when it held.
bool InChild(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) _exit(check() ? 0 : 1);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Opens(const std::string& path) {
  return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)).ok();
}

TEST(ActingAsTest, TheAccountsRightsWithTheCallersForAMomentAndBackAtTheEnd) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another account";
  const std::optional<Account> nobody = Account::Of(Nobody, std::nullopt);
  if (!nobody) GTEST_SKIP() << "no account nobody here";
  const TempDir temp;
  ASSERT_EQ(::chmod(temp.path().c_str(), 0777), 0);
  const std::string own = temp / "root's";
  WriteWholeFile(own, "x");
  ASSERT_EQ(::chmod(own.c_str(), 0600), 0);

  EXPECT_TRUE(InChild([&] {
    ActingAs acting;
    if (!acting.Become(*nobody) || !acting.acting()) return false;
    uid_t real = 0, effective = 0, saved = 0;
    ::getresuid(&real, &effective, &saved);
    const bool switched = real == Nobody && effective == Nobody && saved == 0;
    const std::string made = temp / "made";
    FileDescriptor file(::open(made.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    struct stat info {};
    const bool madeAsNobody = file.ok() && ::fstat(file.get(), &info) == 0 && info.st_uid == Nobody;
    const bool outOfReach = !Opens(own);
    bool callerReaches = false;
    {
      const Result<ActingAs::CallerScope> asCaller = ActingAs::CallerScope::Enter(acting);
      callerReaches = asCaller.ok() && Opens(own);
    }
    const bool outOfReachAgain = !Opens(own);
    const bool givenUp = acting.GiveUp().ok() && ::geteuid() == 0 && ::getuid() == 0;
    return switched && madeAsNobody && outOfReach && callerReaches && outOfReachAgain && givenUp;
  }));
  EXPECT_TRUE(InChild([&] {
    // The object's end gives the IDs back, and a moved object acts on.
    {
      ActingAs acting;
      if (!acting.Become(*nobody)) return false;
      ActingAs moved = std::move(acting);
      if (!moved.acting() || acting.acting() || ::geteuid() != Nobody) return false;
    }
    return ::geteuid() == 0 && ::getuid() == 0 && Opens(own);
  }));
}

TEST(ActingAsTest, AnIdWithoutAnEntryActsWithTheGroupItWasSeenWith) {
  const std::optional<Account> unknown = Account::Of(4242, 4343);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->gid, 4343u);
  EXPECT_EQ(unknown->groups, std::vector<gid_t>{4343});
  EXPECT_EQ(unknown->name, "uid 4242");
  EXPECT_FALSE(Account::Of(4242, std::nullopt));
}

}  // namespace
}  // namespace quorbis::testing
