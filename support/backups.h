// Numbered backups of the forum data file. Every save of the board keeps the
// file it replaces as NAME.B01 (the data file's name with the extension B01,
// a valid 8.3 name on the DOS side), the older ones shifted to B02, B03, ...,
// and the one past the count kept dropped. The safe save makes them
// (ReplaceFromDescriptor with a count); a restore lists them and feeds one
// to that same save, which keeps a backup of what it replaces.
//
// Names: the data file's name up to its last dot, then ".B0n". The DOS side
// sees names without regard to case, but the host does not, so the case is
// fixed by the data file's own name: its extension in lower case with no
// capital ("forum.dat") gives "forum.b01", any other gives "FORUM.B01"; a
// name without an extension decides by itself ("forum" gives "forum.b01").
// Only that one spelling is ever made, shifted, dropped or listed.
//
// Backups past the count that an earlier, larger count made are left alone,
// and a count of 0 makes none and touches none. A save that fails, is
// refused or is killed before its final rename leaves every backup under its
// name with its content: the replaced file is kept under a temporary name
// first, and the backups are shifted only once the new file is in place (the
// order is explained at KeepReplacedFile in backups.cpp). What a kill leaves
// between the two is finished or removed by the next sweep of the leftovers
// (ReplaceTarget::RemoveLeftovers).
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_reading.h"
#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

class ReplaceTarget;  // support/safe_replace.h

inline constexpr int DefaultBackupCount = 3;
inline constexpr int MaxBackupCount = 9;

// How many backups a save keeps, as QUORBIS_BACKUPS gives it. Read once, in
// main, for the editor and the tools alike, and passed down as a value.
struct BackupSetting {
  int count = DefaultBackupCount;
  // The variable holds something other than one digit 0..9: `count` is then
  // the default, and `given` the value (unprintable bytes as '?', cut short).
  bool invalid = false;
  std::string given;

  // Unset or empty gives the default; "0" to "9" that count; anything else
  // (" 3", "03", "10", "-1", "three") the default, flagged invalid. `lookup`
  // reads one variable (getenv when empty), for tests.
  static BackupSetting FromEnvironment(
      const std::function<const char*(const char*)>& lookup = nullptr);

  // For stderr: `QUORBIS_BACKUPS="12" is not a number from 0 to 9; 3 backups
  // are kept`; empty when the setting is valid.
  std::string Warning() const;
};

// The name of backup `number` (1..9) of the data file `dataName`, in the
// data file's directory: "FORUM.B01" for "FORUM.DAT", "forum.b03" for
// "forum.dat" and 3.
std::string BackupName(std::string_view dataName, int number);

// What a save did about its backup. A backup that cannot be made never stops
// the save: the save reports this beside its own outcome.
struct BackupResult {
  enum class Outcome {
    NotKept,  // no backups asked for (a count of 0), or the save did not get that far
    Linked,   // the replaced file is the newest backup, by a hard link (no copy)
    Copied,   // the file system cannot link: the newest backup is a copy
    Failed,   // no new backup was made; `failedName`, `error` or `refusal` say why
  };
  // Why no backup was made when no call failed.
  enum class Refusal {
    None,
    DataFileHasABackupName,  // the data file is itself called like one of its backups
    NotARegularFile,         // the data file's name led to a link or the like by then
  };

  Outcome outcome = Outcome::NotKept;
  std::string name;        // the newest backup, "FORUM.B01" (empty with NotKept)
  std::string failedName;  // Failed: the name the step that failed worked on
  int error = 0;           // Failed: the errno of that step
  Refusal refusal = Refusal::None;

  bool made() const { return outcome == Outcome::Linked || outcome == Outcome::Copied; }
  // Failed: the cause in words, with the name first where the step that
  // failed worked on another file than the newest backup ("forum.b02: Is a
  // directory", "forum.dat: Access denied (file access conflict or 'read
  // only')").
  std::string Cause() const;
};

// The first step of a save's backup, before its final rename: keeps the file
// `dataName` in `directory`, which the save is about to replace, under a
// temporary name of its own, ".NAME.old-XXXXXX", its `name`: a hard link
// where the file system can make one, else a complete copy flushed to disk
// (made under the save's temporary pattern and renamed to the kept pattern
// only once whole). No backup name is touched. Works only by names relative
// to `directory`, never following a link: a link planted under the data
// file's name is refused, never kept.
struct KeptFile {
  BackupResult backup;
  std::string name;  // empty when nothing was kept (a count of 0, or a failure `backup` says)
};
KeptFile KeepReplacedFile(int directory, const std::string& dataName, int count);

// The second step, once the save's final rename has put the new file in
// place: the backups are shifted up to the first number missing (B01 ->
// B02 ..., the oldest of `count` replaced when none is missing) and the
// kept file `kept` named B01. A name that is no regular file is removed
// instead of shifted. A step that fails leaves every backup with its
// content, and `result` (what KeepReplacedFile gave) then says why: a
// directory under a backup's name stops the shift before it begins and
// removes `kept` (the replaced file is then no backup), while a rename that
// fails on the way leaves `kept` under its name for the next sweep under
// the lock (FinishKeptFile). Shifting only up to the first gap lets a shift
// cut short, by a failure or a kill, be finished by calling this again.
BackupResult NameNewestBackup(int directory, const std::string& dataName, const std::string& kept,
                              int count, BackupResult result);

// What a save killed between the two steps left under the kept pattern:
// `kept`, beside the data file `dataName`. While it is the data file itself
// or holds its content the save never renamed (it goes); otherwise the new
// file is in place and the shift is finished with it (NameNewestBackup),
// or, with a count of 0, it goes. True when it is gone from its name.
bool FinishKeptFile(int directory, const std::string& dataName, const std::string& kept, int count);

// Whether `entry` is a name of the kept pattern for the data file `dataName`.
bool IsKeptFileName(std::string_view entry, const std::string& dataName);

// A backup present beside the data file.
struct BackupEntry {
  int number = 0;    // 1 is the newest
  std::string name;  // "FORUM.B01"
  std::string path;  // its host path, in the directory of the resolved data file
  off_t size = 0;
  struct timespec modified {};
};

// The backups B01..B09 of `target` present now, newest first. Only regular
// files count: a link or anything else under a backup's name is no backup.
std::vector<BackupEntry> ListBackups(const ReplaceTarget& target);

// Opens backup `number` of `target` for reading, relative to its held
// directory, without following a link and without waiting on a pipe; only a
// regular file is given. Fails with EINVAL for a number outside 1..9,
// ENOENT for none, ELOOP for a link, EISDIR or ENODEV for a directory or
// another kind of file.
Result<OpenedFile> OpenBackup(const ReplaceTarget& target, int number);

}  // namespace quorbis
