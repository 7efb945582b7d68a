#include "record/board_account.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "support/error_text.h"

namespace quorbis {

namespace {

Error Refused(std::string reason) { return {EPERM, std::move(reason)}; }

}  // namespace

BoardAccount::BoardAccount() : root_(RunningAsRoot()) {}

Result<void> BoardAccount::TakeBoardDirectory(const FileOperations& files,
                                              const std::string& directory) {
  if (!root_) return {};
  const std::string host = files.Resolve(directory).value_or(directory);
  const std::string config = files.Resolve(directory + "/" + std::string(ConfigFileName))
                                 .value_or(host + "/" + std::string(ConfigFileName));
  // Walked even when the configuration is missing: whoever may make it
  // before the opening reads it counts all the same (the walk counts the
  // directory of a missing file).
  writers_.Walk(host, PathWriters::Last::Directory);
  writers_.Walk(config, PathWriters::Last::File);
  return Act();
}

Result<void> BoardAccount::TakeForumData(const FileOperations& files, const BoardLocation& board) {
  if (!root_) return {};
  if (const std::optional<std::string> host = files.Resolve(board.forumDataPath)) {
    writers_.Walk(*host, PathWriters::Last::Entry);
  }
  return Act();
}

bool BoardAccount::WritesAsCaller(const std::string& path) const {
  if (!acting_.acting()) return true;
  // Looked at with the caller's rights: the account may be unable to see
  // the way to a file of root's.
  const Result<ActingAs::CallerScope> asCaller = ActingAs::CallerScope::Enter(acting_);
  if (!asCaller) return false;
  PathWriters writers;
  writers.Walk(path, PathWriters::Last::Entry);
  return writers.Decide().kind == PathVerdict::Kind::RootOnly;
}

Result<void> BoardAccount::Act() {
  const PathVerdict verdict = writers_.Decide();
  switch (verdict.kind) {
    case PathVerdict::Kind::RootOnly: return {};
    case PathVerdict::Kind::Refused: return Refused(verdict.reason);
    case PathVerdict::Kind::OneAccount: break;
  }
  const std::optional<Account> account = Account::Of(verdict.account, verdict.group);
  if (!account) {
    return Refused("the board can be changed by " + AccountName(verdict.account) +
                   ", which has no group to act with");
  }
  if (const Result<void> became = acting_.Become(*account); !became) {
    return Refused("the board can be changed by " + account->name + ", and acting as " +
                   account->name + " failed: " + SystemErrorText(became.code()));
  }
  return {};
}

}  // namespace quorbis
