// One run's hold on a board, below the editor and the tools: the board found
// and its configuration read, the root rule's account taken, the board
// locked, the forum data file resolved once and held, what it was when it
// was read, whether it changed meanwhile, and the safe save with backups.
// Each step returns what happened; the editor and the tools put it into
// their own words.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/board_account.h"
#include "record/board_location.h"
#include "support/board_lock.h"
#include "support/dos_names.h"
#include "support/file_fingerprint.h"
#include "support/file_ops.h"
#include "support/file_reading.h"
#include "support/posix_files.h"
#include "support/result.h"
#include "support/safe_replace.h"
#include "support/work_file.h"

namespace quorbis {

// What a save did: the safe save's result and what the caller tells of a
// save that went through (what of the old file could not be kept, the
// backup that could not be made, the directory that could not be flushed).
struct SaveOutcome {
  enum class NotKept { Owner, Group, Mode };

  Result<Replaced> result;
  std::vector<NotKept> notKept;  // in this order: owner, group, mode

  bool replaced() const { return result.ok(); }
  bool backupFailed() const {
    return result && result->backup.outcome == BackupResult::Outcome::Failed;
  }
  int flushError() const { return result ? result->flushError : 0; }
};

class BoardSession {
 public:
  // `backups`: how many numbered backups a save keeps.
  BoardSession(DriveMap drives, int backups);

  // Takes the root rule's account for `directory` and its configuration,
  // reads the configuration, then takes the account for the forum data
  // file's way; the board directory is held open from then on. Fails as
  // OpenBoard does (ENOENT: no board; code 0: the configuration is
  // incomplete; another errno: it cannot be read), or with EPERM and why
  // where the root rule refuses the board: refused at the forum data file's
  // way when the configuration has been read (location().forumDataPath is
  // set), else at the board directory. A board whose configuration counts
  // no forums is taken no further: location().config.forumCount is 0, and
  // the caller refuses it.
  Result<void> Open(const std::string& directory);

  // Takes the board's lock, waiting up to `waitSeconds` while another run
  // holds it (0: not at all); false when it is not taken (lock() says why).
  bool Lock(int waitSeconds = 0);

  // Resolves the forum data file's links, once; the errno when its name
  // leads nowhere.
  Result<void> Resolve();
  // Resolves the forum data file for a restore, which may find it gone:
  // under the configuration's spelling of its name, or in lower case where
  // only backup `number` in lower case is there; the errno when its
  // directory cannot be found.
  Result<void> ResolveForRestore(int number);
  // Resolves the forum data file and opens it for reading, with its status.
  Result<OpenedFile> OpenForReading();
  // Removes, or finishes into the backups, what a save killed on its way
  // left beside the forum data file; only while the lock is held, as only
  // its holder may take them for left-overs.
  void SweepLeftovers();

  // What the forum data file was when it was read, for the changed-meanwhile
  // rule.
  void SetReadFingerprint(const FileFingerprint& read) { read_ = read; }
  // The forum data file now against what it was when it was read: another
  // node or a maintenance program may have rewritten it. A time stamp alone
  // is no change.
  FileComparison ChangedMeanwhile(const StopCheck& stop = {}) const;

  // The safe saves of the forum data file, with the backups kept. The lock
  // must be held and the file resolved.
  // `stamp` Now gives the file the time of the save instead of the source's
  // (a restore, which is a save of its own).
  SaveOutcome SaveFrom(int source, const StopCheck& stop = {},
                       TimeStamp stamp = TimeStamp::OfSource);
  SaveOutcome SaveFrom(std::string_view bytes, int rest, off_t restFrom);
  // Makes the missing forum data file again from `source`, with the owner,
  // group and mode of `like`, or as a new file of the running user's when
  // it is null.
  SaveOutcome Recreate(int source, const struct stat* like, TimeStamp stamp = TimeStamp::OfSource);

  FileOperations& files() { return files_; }
  const FileOperations& files() const { return files_; }
  const BoardAccount& account() const { return account_; }
  const BoardLocation& location() const { return location_; }
  const BoardLock& lock() const { return lock_; }
  // The board directory, held from Open on; -1 when it could not be opened.
  int directory() const { return directory_.get(); }
  // The copies of edits kept beside the working copy (WorkFile::KeepCopy),
  // oldest first by name; none when the board directory is not held.
  std::vector<KeptCopyEntry> KeptCopies() const;
  bool resolved() const { return target_.has_value(); }
  const ReplaceTarget& target() const { return *target_; }
  int backups() const { return backups_; }

 private:
  // First, so that the caller's IDs come back only after every file of the
  // board has been closed.
  BoardAccount account_;
  FileOperations files_;
  int backups_;
  BoardLocation location_;
  FileDescriptor directory_;
  BoardLock lock_;
  std::optional<ReplaceTarget> target_;
  FileFingerprint read_;
};

}  // namespace quorbis
