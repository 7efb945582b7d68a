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
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  Account account;
  account.uid = uid;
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
    if (::getgrouplist(found->pw_name, found->pw_gid, account.groups.data(), &count) >= 0) break;
    if (count <= had) count = had * 2;
  }
  account.groups.resize(static_cast<size_t>(count));
  return account;
}

ActingAs::ActingAs(ActingAs&& other) noexcept
    : account_(std::move(other.account_)), caller_(std::move(other.caller_)) {
  other.account_.reset();
}

ActingAs& ActingAs::operator=(ActingAs&& other) noexcept {
  if (this != &other) {
    GiveUp();
    account_ = std::move(other.account_);
    caller_ = std::move(other.caller_);
    other.account_.reset();
  }
  return *this;
}

ActingAs::~ActingAs() { GiveUp(); }

int ActingAs::Become(const Account& account) {
  if (account_) return account_->uid == account.uid ? 0 : EPERM;
  Ids ids;
  if (::getresuid(&ids.ruid, &ids.euid, &ids.suid) != 0 ||
      ::getresgid(&ids.rgid, &ids.egid, &ids.sgid) != 0) {
    return errno;
  }
  const int count = ::getgroups(0, nullptr);
  if (count < 0) return errno;
  ids.groups.resize(static_cast<size_t>(count));
  if (::getgroups(count, ids.groups.data()) != count) return errno;
  // Groups first and the user last: only root may change the groups.
  if (::setgroups(account.groups.size(), account.groups.data()) != 0 ||
      ::setresgid(account.gid, account.gid, static_cast<gid_t>(-1)) != 0 ||
      ::setresuid(account.uid, account.uid, static_cast<uid_t>(-1)) != 0) {
    const int error = errno;
    Restore(ids);
    return error;
  }
  caller_ = std::move(ids);
  account_ = account;
  return 0;
}

int ActingAs::GiveUp() {
  if (!account_) return 0;
  account_.reset();
  return Restore(caller_);
}

int ActingAs::Restore(const Ids& ids) {
  // The user first: with root's effective ID back the groups may change.
  if (::setresuid(ids.ruid, ids.euid, ids.suid) != 0 ||
      ::setgroups(ids.groups.size(), ids.groups.data()) != 0 ||
      ::setresgid(ids.rgid, ids.egid, ids.sgid) != 0) {
    return errno;
  }
  return 0;
}

ActingAs::CallerScope::CallerScope(const ActingAs& acting) : acting_(acting) {
  if (!acting_.account_) return;
  const Ids& caller = acting_.caller_;
  switched_ = true;
  if (::setresuid(static_cast<uid_t>(-1), caller.euid, static_cast<uid_t>(-1)) != 0 ||
      ::setgroups(caller.groups.size(), caller.groups.data()) != 0 ||
      ::setresgid(static_cast<gid_t>(-1), caller.egid, static_cast<gid_t>(-1)) != 0) {
    error_ = errno;
  }
}

ActingAs::CallerScope::~CallerScope() {
  if (!switched_) return;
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
