/*
 * Lets a process started with root's rights act as another account and return. Become saves the
 * caller's user, group and supplementary IDs and takes on the account's; GiveUp, also run by the
 * destructor and by move assignment, puts the saved ones back. While account_ is set, caller_
 * holds what to return to. In between, a CallerScope brings back the caller's effective IDs for
 * its own lifetime and then returns to the account.
 */
#include "support/acting_account.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quorbis {

bool RunningAsRoot() { return ::geteuid() == 0; }

std::optional<Account> Account::Of(uid_t uid, std::optional<gid_t> fallbackGroup) {
  std::vector<char> buffer(16 * 1024);
  passwd entry{};
  passwd* found = nullptr;
  // The entry's strings lie in the buffer, so ERANGE means a retry with twice the room: 16384
  // bytes, then 32768.
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  Account account;
  account.uid = uid;
  // A failed lookup ends here just as an unknown user does; either way only a fallback group
  // yields an account.
  if (found == nullptr) {
    if (!fallbackGroup) return std::nullopt;
    account.gid = *fallbackGroup;
    account.groups = {*fallbackGroup};
    account.name = "uid " + std::to_string(uid);
    return account;
  }
  account.gid = found->pw_gid;
  account.name = found->pw_name;
  int count = 32;
  for (;;) {
    account.groups.resize(static_cast<size_t>(count));
    const int had = count;
    // When the array is too small, count comes back as the number needed: with 40 groups the first
    // try at 32 fails and the second fits.
    if (::getgrouplist(found->pw_name, found->pw_gid, account.groups.data(), &count) >= 0) break;
    if (count <= had) count = had * 2;
  }
  account.groups.resize(static_cast<size_t>(count));
  return account;
}

ActingAs::ActingAs(ActingAs&& other) noexcept
    : account_(std::move(other.account_)), caller_(std::move(other.caller_)) {
  // A moved-from optional stays engaged, and the source's destructor would then end the switch
  // this object now holds.
  other.account_.reset();
}

ActingAs& ActingAs::operator=(ActingAs&& other) noexcept {
  if (this != &other) {
    static_cast<void>(GiveUp());
    account_ = std::move(other.account_);
    caller_ = std::move(other.caller_);
    other.account_.reset();
  }
  return *this;
}

ActingAs::~ActingAs() { static_cast<void>(GiveUp()); }

Result<void> ActingAs::Become(const Account& account) {
  if (account_) {
    // Switches do not nest, as there is one caller_; the same user again succeeds without a look
    // at its groups.
    if (account_->uid == account.uid) return {};
    return Error{EPERM, "act as " + account.name};
  }
  Ids ids;
  if (::getresuid(&ids.ruid, &ids.euid, &ids.suid) != 0 ||
      ::getresgid(&ids.rgid, &ids.egid, &ids.sgid) != 0) {
    return Error::FromErrno("read the IDs");
  }
  const int count = ::getgroups(0, nullptr);
  if (count < 0) return Error::FromErrno("read the groups");
  ids.groups.resize(static_cast<size_t>(count));
  if (::getgroups(count, ids.groups.data()) != count) return Error::FromErrno("read the groups");
  // Groups first and the user last: only root may change the groups.
  if (::setgroups(account.groups.size(), account.groups.data()) != 0 ||
      ::setresgid(account.gid, account.gid, static_cast<gid_t>(-1)) != 0 ||
      ::setresuid(account.uid, account.uid, static_cast<uid_t>(-1)) != 0) {
    // Taken before Restore, whose calls may overwrite errno.
    Error failed = Error::FromErrno("act as " + account.name);
    static_cast<void>(Restore(ids));
    return failed;
  }
  caller_ = std::move(ids);
  account_ = account;
  return {};
}

Result<void> ActingAs::GiveUp() {
  if (!account_) return {};
  // Cleared even if Restore then fails, so the destructor does not try again.
  account_.reset();
  return Restore(caller_);
}

Result<void> ActingAs::Restore(const Ids& ids) {
  // The user first: with root's effective ID back the groups may change.
  if (::setresuid(ids.ruid, ids.euid, ids.suid) != 0 ||
      ::setgroups(ids.groups.size(), ids.groups.data()) != 0 ||
      ::setresgid(ids.rgid, ids.egid, ids.sgid) != 0) {
    return Error::FromErrno("restore the IDs");
  }
  return {};
}

Result<ActingAs::CallerScope> ActingAs::CallerScope::Enter(const ActingAs& acting) {
  CallerScope scope(acting);
  if (!acting.account_) return scope;
  const Ids& caller = acting.caller_;
  // Marked first, so that a switch that fails half way is undone.
  scope.switched_ = true;
  if (::setresuid(static_cast<uid_t>(-1), caller.euid, static_cast<uid_t>(-1)) != 0 ||
      ::setgroups(caller.groups.size(), caller.groups.data()) != 0 ||
      ::setresgid(static_cast<gid_t>(-1), caller.egid, static_cast<gid_t>(-1)) != 0) {
    return Error::FromErrno("act as the caller");
  }
  return scope;
}

ActingAs::CallerScope::CallerScope(CallerScope&& other) noexcept
    : acting_(other.acting_), switched_(other.switched_) {
  other.switched_ = false;
}

ActingAs::CallerScope::~CallerScope() {
  if (!switched_) return;
  // The ActingAs must outlive the scope and still hold its account here.
  const Account& account = *acting_.account_;
  if (::setgroups(account.groups.size(), account.groups.data()) != 0 ||
      ::setresgid(static_cast<gid_t>(-1), account.gid, static_cast<gid_t>(-1)) != 0 ||
      ::setresuid(static_cast<uid_t>(-1), account.uid, static_cast<uid_t>(-1)) != 0) {
    // Going on with the caller's rights where the account's were promised
    // would defeat the purpose; with root's effective ID these calls cannot
    // fail short of a broken system.
    std::abort();
  }
}

}  // namespace quorbis
