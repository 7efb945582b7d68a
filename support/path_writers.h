// Which accounts other than root could change where a path leads or what a
// file holds: the owner and the writers of every directory on the way to it,
// of every symbolic link followed and of the file itself. Root uses this to
// tell whose files a board's really are before it opens any of them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorbis {

// The accounts other than root that may write a file of group `group`
// with its write bit set: those listed in the group and those whose primary
// group it is.
std::set<uid_t> GroupMembers(gid_t group);

// An account's name, or "uid N" when it has none.
std::string AccountName(uid_t uid);

// An entry on the way that an account other than root can change.
struct WritableEntry {
  std::string path;
  struct stat info {};
  std::set<uid_t> accounts;  // the accounts other than root that can change it
  bool everyone = false;     // open to every account
  bool groupOpen = false;    // its group, holding accounts other than root, may write it
};

// What the entries seen add up to.
struct PathVerdict {
  enum class Kind {
    RootOnly,    // nothing on the way can be changed by another account
    OneAccount,  // only `account` can
    Refused,     // every account, a group on root's entry, or several accounts can
  };
  Kind kind = Kind::RootOnly;
  uid_t account = 0;
  // The group of an entry of that account's (for an account without an
  // entry in the account database); nothing when none was seen.
  std::optional<gid_t> group;
  std::string reason;  // "/srv/bbs can be changed by bbs, /srv/bbs/C by ftp"
};

class PathWriters {
 public:
  // What a walk looks at in the path's last component.
  enum class Last {
    Directory,  // a directory files are made in: its own bits count, sticky or not
    File,       // a file whose content steers the program: its owner and bits count
    Entry,      // a file whose content does not: only the way to it counts
  };

  // Walks the host path `path` (relative to the current directory when it
  // does not start with '/') as the kernel does, component by component,
  // following every symbolic link, and notes every directory on the way
  // and the last component as `last` says. A directory with the sticky bit
  // on the way counts only through its owner and the owner of the entry
  // taken in it, who alone may replace that entry; the directory that holds
  // the last component is always counted whole, as new names are made
  // there. The walk ends quietly where a component is missing or cannot be
  // looked at (nobody can then be led through it by the running user).
  void Walk(const std::string& path, Last last);

  PathVerdict Decide() const;
  const std::vector<WritableEntry>& entries() const { return entries_; }

 private:
  // The directory `path` (`info`), in which the entry `taken` is looked up
  // (itself, when nothing is taken in it).
  void NoteDirectory(const std::string& path, const struct stat& info, bool onTheWay,
                     const struct stat& taken);
  // An entry whose own bits count whole: its owner, with the group write
  // bit its group's members, with the other write bit every account (a
  // file whose content counts, or a directory files are made in).
  void NoteWhole(const std::string& path, const struct stat& info);
  void NoteOwner(const struct stat& info);
  void Note(WritableEntry entry);

  std::vector<WritableEntry> entries_;
  std::map<uid_t, gid_t> groups_;  // the group of the first entry seen of each owner
};

}  // namespace quorbis
