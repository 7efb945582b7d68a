// Root acting as another account for the files it opens, as a log rotator
// told "su user group" does: the account's user ID, group ID and groups,
// so that a board's own account cannot lead root to any file it could not
// reach itself.
//
// The real and effective IDs become the account's and the saved user and
// group IDs stay root's. Root can thus step back, for a moment, to open a
// file its user named on the command line (CallerScope), and give the
// account up at the end. Opening such files before the switch would be the
// other way, but the export opens its output late and only sometimes as the
// caller, so one scoped object serves every command alike. The only state is
// the process's credentials; the object restores them when it goes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/result.h"

namespace quorbis {

// Whether the process runs as root: its effective user ID is 0.
bool RunningAsRoot();

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary, the primary group among them
  std::string name;           // "uid N" for an ID without an entry

  // The account of `uid` as the account database gives it: its primary
  // group and every group it is listed in. An ID without an entry gets
  // `fallbackGroup` alone (nothing when there is none).
  static std::optional<Account> Of(uid_t uid, std::optional<gid_t> fallbackGroup);
};

class ActingAs {
 public:
  ActingAs() = default;  // acting as nobody else
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
  ActingAs(ActingAs&& other) noexcept;
  ActingAs& operator=(ActingAs&& other) noexcept;
  ~ActingAs();  // the caller's IDs back

  // Acts as `account` from now on; when a switch fails, the IDs are as
  // they were.
  Result<void> Become(const Account& account);
  // The caller's IDs back now.
  Result<void> GiveUp();

  bool acting() const { return account_.has_value(); }
  const std::optional<Account>& account() const { return account_; }

  // While it lives, the effective IDs and groups are the caller's again;
  // the account's when it goes. Nothing changes when no account is acted as.
  class CallerScope {
   public:
    // The caller's IDs back for the scope's life; fails when a switch back
    // fails (the account's IDs are then in force again).
    static Result<CallerScope> Enter(const ActingAs& acting);
    CallerScope(CallerScope&& other) noexcept;
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;
    ~CallerScope();

   private:
    explicit CallerScope(const ActingAs& acting) : acting_(acting) {}

    const ActingAs& acting_;
    bool switched_ = false;
  };

 private:
  struct Ids {
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    std::vector<gid_t> groups;
  };
  static Result<void> Restore(const Ids& ids);

  std::optional<Account> account_;
  Ids caller_;
};

}  // namespace quorbis
