/*
 * Walks a path one component at a time, resolving links itself, and gathers the entries that
 * accounts other than root can change; Decide then turns them into a verdict. Each step goes
 * through NoteDirectory or NoteWhole, which work out the accounts from owner and mode bits, and
 * Note, which merges them by path. Entries and owners' groups pile up over several walks on one
 * object, so Decide judges all the paths walked so far together.
 */
#include "support/path_writers.h"

#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>

#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

namespace {

// Links followed in one walk before it gives up, as the kernel does (ELOOP).
constexpr int MaxLinks = 40;

// The non-empty components of `path` other than ".".
std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  size_t start = 0;
  // The bound includes the size itself: the last part ends at path.size(), which puts start one
  // past it and ends the loop. "/srv//bbs/" gives "srv" and "bbs".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

std::string Joined(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The text of the link `path`; ENAMETOOLONG for one longer than a path may be.
Result<std::string> LinkText(const std::string& path) {
  std::string text(PATH_MAX, '\0');
  const ssize_t size = ::readlink(path.c_str(), text.data(), text.size());
  if (size < 0) return Error::FromErrno("read the link " + path);
  // readlink cuts a long text without an error and adds no terminator, so a full buffer has to
  // count as too long.
  if (static_cast<size_t>(size) >= text.size()) return Error{ENAMETOOLONG, "read the link " + path};
  text.resize(static_cast<size_t>(size));
  return text;
}

// Names the accounts for a refusal, as "bbs, ftp and news". An entry of root's that its group may
// write puts the group first: "the group staff (bbs and ftp)".
std::string Who(const WritableEntry& entry) {
  if (entry.everyone) return "every account";
  std::string who;
  if (entry.groupOpen && entry.info.st_uid == 0) {
    const group* found = ::getgrgid(entry.info.st_gid);
    who = "the group " +
          (found != nullptr ? std::string(found->gr_name)
                            : "gid " + std::to_string(entry.info.st_gid)) +
          " (";
  }
  size_t at = 0;
  for (const uid_t account : entry.accounts) {
    if (at > 0) who += at + 1 == entry.accounts.size() ? " and " : ", ";
    who += AccountName(account);
    ++at;
  }
  if (entry.groupOpen && entry.info.st_uid == 0) who += ")";
  return who;
}

}  // namespace

std::set<uid_t> GroupMembers(gid_t group) {
  std::set<uid_t> members;
  std::vector<char> buffer(16 * 1024);
  struct group entry {};
  struct group* found = nullptr;
  // ERANGE means the buffer is too small for the group's names, so it doubles and asks again. The
  // member names point into this buffer, which must stay unchanged while they are read.
  while (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (found != nullptr) {
    for (char** name = found->gr_mem; *name != nullptr; ++name) {
      if (const passwd* account = ::getpwnam(*name); account != nullptr && account->pw_uid != 0) {
        members.insert(account->pw_uid);
      }
    }
  }
  ::setpwent();
  // An account's primary group is recorded in its own entry and need not list it as a member, so
  // the whole account database is read. The set drops those found both ways.
  while (const passwd* account = ::getpwent()) {
    if (account->pw_gid == group && account->pw_uid != 0) members.insert(account->pw_uid);
  }
  ::endpwent();
  return members;
}

std::string AccountName(uid_t uid) {
  const passwd* account = ::getpwuid(uid);
  return account != nullptr ? std::string(account->pw_name) : "uid " + std::to_string(uid);
}

void PathWriters::Walk(const std::string& path, Last last) {
  std::deque<std::string> rest = Components(path);
  if (!path.starts_with('/')) {
    std::error_code failed;
    const std::string current = std::filesystem::current_path(failed).string();
    if (failed) return;
    std::deque<std::string> above = Components(current);
    // The current directory's components go in front, so a relative path is also judged by the
    // directories above it.
    rest.insert(rest.begin(), above.begin(), above.end());
  }
  std::string at = "/";
  struct stat here {};
  if (::lstat(at.c_str(), &here) != 0) return;
  int links = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == "..") {
      // `at` holds no link, so its parent is the one the kernel takes.
      at = DirectoryOf(at);
      // `here` must keep describing `at`, as the next note takes its owner and mode from it. The
      // parent was already noted when its entry was taken.
      if (::lstat(at.c_str(), &here) != 0) return;
      continue;
    }
    const bool final = rest.empty();
    const std::string next = Joined(at, name);
    struct stat entry {};
    if (::lstat(next.c_str(), &entry) != 0) {
      // A file missing at the end is made there; nothing lies beyond one
      // missing on the way.
      if (final && errno == ENOENT) NoteDirectory(at, here, false, here);
      return;
    }
    if (S_ISLNK(entry.st_mode)) {
      // Noted before the link is read, so whoever can replace the link counts even where the walk
      // ends at it.
      NoteDirectory(at, here, true, entry);
      const Result<std::string> text = LinkText(next);
      if (!text || ++links > MaxLinks) return;
      std::deque<std::string> target = Components(*text);
      // The link's text takes the place of its name, ahead of what is left. With /srv/bbs linked
      // to "../data", the walk of /srv/bbs/C goes on from /srv with "..", "data" and "C"; only an
      // absolute text restarts at the root.
      rest.insert(rest.begin(), target.begin(), target.end());
      if (text->starts_with('/')) {
        at = "/";
        if (::lstat(at.c_str(), &here) != 0) return;
      }
      continue;
    }
    // The directory holding a file is one files are made in; one holding
    // the directory walked to is only on the way.
    NoteDirectory(at, here, !final || last == Last::Directory, entry);
    if (!final && !S_ISDIR(entry.st_mode)) return;
    at = next;
    here = entry;
  }
  if (last == Last::Directory && S_ISDIR(here.st_mode)) NoteDirectory(at, here, false, here);
  // Only a regular file is read for its content; a device or pipe is refused.
  if (last == Last::File && S_ISREG(here.st_mode)) NoteWhole(at, here);
}

void PathWriters::NoteDirectory(const std::string& path, const struct stat& info, bool onTheWay,
                                const struct stat& taken) {
  if (!onTheWay || (info.st_mode & S_ISVTX) == 0) {
    NoteWhole(path, info);
    return;
  }
  // Only the owner of an entry in a sticky directory may rename it.
  WritableEntry entry{path, info, {}, false, false};
  NoteOwner(info);
  if (info.st_uid != 0) entry.accounts.insert(info.st_uid);
  // Without a group or other write bit, the entry's owner cannot rename it here and is left out.
  // In a root-owned directory of mode 1777, an entry of uid 1000 adds 1000 alone, and one of
  // root's adds nobody.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && taken.st_uid != 0) {
    entry.accounts.insert(taken.st_uid);
    NoteOwner(taken);
  }
  Note(std::move(entry));
}

void PathWriters::NoteWhole(const std::string& path, const struct stat& info) {
  WritableEntry entry{path, info, {}, false, false};
  NoteOwner(info);
  if (info.st_uid != 0) entry.accounts.insert(info.st_uid);
  if ((info.st_mode & S_IWGRP) != 0) {
    const std::set<uid_t> members = GroupMembers(info.st_gid);
    entry.accounts.insert(members.begin(), members.end());
    // A group whose only members are root's accounts does not open the entry.
    entry.groupOpen = !members.empty();
  }
  entry.everyone = (info.st_mode & S_IWOTH) != 0;
  Note(std::move(entry));
}

void PathWriters::NoteOwner(const struct stat& info) {
  if (info.st_uid != 0) groups_.try_emplace(info.st_uid, info.st_gid);
}

void PathWriters::Note(WritableEntry entry) {
  // Drops what root alone can change, so an entry kept always has an account or is open to
  // everyone. Links can lead through one directory twice; its accounts are then joined under the
  // first sighting.
  if (entry.accounts.empty() && !entry.everyone) return;
  for (WritableEntry& seen : entries_) {
    if (seen.path == entry.path) {
      seen.accounts.insert(entry.accounts.begin(), entry.accounts.end());
      seen.everyone = seen.everyone || entry.everyone;
      seen.groupOpen = seen.groupOpen || entry.groupOpen;
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

PathVerdict PathWriters::Decide() const {
  PathVerdict verdict;
  const auto refuse = [&](const WritableEntry& entry) {
    verdict.kind = PathVerdict::Kind::Refused;
    verdict.reason = entry.path + " can be changed by " + Who(entry);
    return verdict;
  };
  for (const WritableEntry& entry : entries_) {
    // Root's entry is refused even when its group has a single member. A group-writable entry of
    // another owner goes on to the count below: owner 1000 with 1000 as sole member is still one
    // account.
    if (entry.everyone || (entry.groupOpen && entry.info.st_uid == 0)) return refuse(entry);
  }
  std::set<uid_t> accounts;
  for (const WritableEntry& entry : entries_) {
    for (const uid_t account : entry.accounts) {
      if (accounts.empty()) {
        verdict.kind = PathVerdict::Kind::OneAccount;
        verdict.account = account;
        const auto group = groups_.find(account);
        verdict.group = group != groups_.end() ? group->second : std::optional<gid_t>();
      }
      accounts.insert(account);
    }
  }
  if (accounts.size() <= 1) return verdict;
  // Several: for each account, the first entry it can change.
  verdict.kind = PathVerdict::Kind::Refused;
  // Clears what the first account filled in, so a refusal names no account to act as.
  verdict.account = 0;
  verdict.group.reset();
  std::set<uid_t> named;
  for (const WritableEntry& entry : entries_) {
    // Both sets are sorted, as includes requires. An entry is skipped when its accounts are all
    // named already: after one for {1000}, a second {1000} adds nothing, but {1000, 1001} is
    // listed with both.
    if (std::ranges::includes(named, entry.accounts)) continue;
    named.insert(entry.accounts.begin(), entry.accounts.end());
    verdict.reason +=
        verdict.reason.empty() ? entry.path + " can be changed by " : ", " + entry.path + " by ";
    verdict.reason += Who(entry);
  }
  return verdict;
}

}  // namespace quorbis
