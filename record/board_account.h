// Run as root, the program does to a board only what the account that could
// have redirected it could do itself. Another account can lead root astray
// only through what it can write: the board directory, VIVEDI.CNF, the
// directory of the forum data file, or a directory or symbolic link on the
// way to them (owning the forum data file alone steers nothing). When none
// of these is another account's, root works as itself; when they are one
// account's, root acts as that account for the board's files; when they are
// open to every account, to a group on root's own entry, or to several
// accounts, root refuses. A process that is not root is left as it is.
#pragma once

#include <string>

#include "record/board_location.h"
#include "support/acting_account.h"
#include "support/file_ops.h"
#include "support/path_writers.h"
#include "support/result.h"

namespace quorbis {

class BoardAccount {
 public:
  BoardAccount();  // the rule applies when the process runs as root

  // Before the configuration is read: the board directory `directory` and
  // VIVEDI.CNF in it (or, where it is missing, who may make it), with the
  // way to both. Acts as the board's account from here on where the rule
  // says so. When root refuses the board, fails with EPERM (the rule does
  // not permit it) and why as `what` ("/srv/bbs/C/ORV can be changed by
  // every account").
  Result<void> TakeBoardDirectory(const FileOperations& files, const std::string& directory);
  // Once the configuration is read: the forum data file's directory and
  // the way to it, every link of the file's name followed. The same answer.
  Result<void> TakeForumData(const FileOperations& files, const BoardLocation& board);

  // Whether the file `path` would be written as the running user: it is
  // not acting as another account, or no account but root can change the
  // way to `path` (a file in root's own home directory).
  bool WritesAsCaller(const std::string& path) const;

  const ActingAs& acting() const { return acting_; }

 private:
  Result<void> Act();

  bool root_;
  PathWriters writers_;
  ActingAs acting_;
};

}  // namespace quorbis
