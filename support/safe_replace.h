// Replacing a file by a copy of another so that the replaced file is always
// either its old or its new content, never missing or partly written, and
// keeps its owner, group and mode.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "support/backups.h"
#include "support/file_reading.h"
#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

// The file a save will replace, resolved once: the symbolic links of its
// path are followed when it is resolved, and its directory is held open from
// then on, so that a name swapped later for a link (or a directory swapped
// for another) is never followed by the save.
class ReplaceTarget {
 public:
  // Fails when the path leads to no directory entry. With `mayBeMissing`, a
  // path whose last component alone is missing (no entry at all, not a link
  // that leads nowhere) resolves too, to the name in its resolved
  // directory, for a file that is to be made again.
  static Result<ReplaceTarget> Resolve(const std::string& hostPath, bool mayBeMissing = false);

  int directory() const { return directory_.get(); }
  const std::string& name() const { return name_; }  // within the directory
  const std::string& path() const { return path_; }  // the resolved host path

  // Opens the file for reading, without waiting for a writer (a pipe holds
  // nothing up), and only when it is a regular file: EISDIR for a directory,
  // ENODEV for a pipe, device or socket.
  Result<OpenedFile> OpenForReading() const;
  // The same for the file `name` beside it (a name within the directory).
  Result<OpenedFile> OpenBesideForReading(const std::string& name) const;

  // Sweeps what saves killed on the way left beside the file (regular files
  // only): the temporary copies ".NAME.new-XXXXXX" are removed, and a kept
  // file ".NAME.old-XXXXXX" is removed while the save had not yet renamed,
  // else made the newest of `backups` backups, the shift finished
  // (FinishKeptFile in support/backups.h). Only the holder of the board's
  // lock may call it. Gives how many names were removed or finished.
  int RemoveLeftovers(int backups = 0) const;

 private:
  FileDescriptor directory_;
  std::string name_;
  std::string path_;
};

// What a replace did besides putting the new file in place.
struct Replaced {
  // The new file could not be given the old one's owner, group or
  // permission bits.
  bool ownerKept = true;
  bool groupKept = true;
  bool modeKept = true;
  // The numbered backup of the replaced file (a failed one stops no save).
  BackupResult backup;
  // The directory could not be flushed after the rename: the errno (the new
  // content is in place all the same).
  int flushError = 0;
};

// A replace that fails leaves the target unchanged; its Error's code is the
// errno of the step that failed. The steps, as ReplaceFailureOf tells them:
enum class ReplaceFailure {
  // The target could not be replaced: it is gone, is not a regular file, is
  // write-protected, no file can be made beside it, or the final rename
  // failed.
  TargetRefused,
  // The source could not be read or its copy could not be written and
  // flushed.
  CopyFailed,
  // The stop check ended the copy (EINTR).
  Stopped,
};
ReplaceFailure ReplaceFailureOf(const Error& error);
// The cause of a replace's failure in words ("No space left on device",
// "File is write-protected").
std::string ReplaceCause(const Error& error);

// Replaces `target` by a copy of the open file `source` (read from its
// start; its offset is not used). A target without any write bit, or that
// the running user could not open for writing, is refused as
// write-protected. The copy is written to a temporary file in the target's
// directory, made with the target's permission bits and then given its
// owner, group and mode (set-group-ID included), the source's time stamp
// (a failure there is ignored), flushed to disk (a file system that cannot
// flush is no failure) and renamed over the target; then the directory is
// flushed. Where the file system has unnamed files (O_TMPFILE) the copy has
// no name until it is complete, so that a process killed while it copies
// leaves nothing behind; no temporary is left behind when it fails.
// With `backups` above 0 the replaced file is kept as the newest of that
// many numbered backups (support/backups.h): kept under a temporary name
// just before the rename, and the backups shifted only once the rename has
// succeeded, so that a save that fails or is killed before it leaves every
// backup as it was; the board's saves pass the count of the backup setting,
// 0 keeps none.
// `stamp` Now gives the new file the time of the writing instead (a
// restore, which is a save of its own).
enum class TimeStamp { OfSource, Now };
Result<Replaced> ReplaceFromDescriptor(int source, const ReplaceTarget& target,
                                       const StopCheck& stop = {}, int backups = 0,
                                       TimeStamp stamp = TimeStamp::OfSource);

// The same with `bytes` as the new content, written straight into the new
// file; it takes the time of the writing as its time stamp.
Result<Replaced> ReplaceFromBytes(std::string_view bytes, const ReplaceTarget& target,
                                  int backups = 0);

// The same with `bytes` as the start of the new content and the open file
// `source` from byte `from` to its end after them (read by position; its
// offset is not used), copied a block at a time: a file of which only the
// start was read and changed is saved whole, its other bytes as they are,
// at no more memory than the start takes.
Result<Replaced> ReplaceFromBytesAndRest(std::string_view bytes, int source, off_t from,
                                         const ReplaceTarget& target, int backups = 0);

// Makes the missing file `target` a copy of the open file `source`, with the
// owner, group and mode of `like` as far as the running user may, or, with
// `like` null, as the running user makes any new file (its own user and
// group, 0666 less the umask); and with the source's time stamp. The copy
// is written and flushed under a temporary name and then linked to the
// target's name, which is refused (TargetRefused, EEXIST) when anything has
// appeared under it meanwhile: nothing there is ever replaced. No backup is
// made, as nothing is replaced.
Result<Replaced> CreateFromDescriptor(int source, const ReplaceTarget& target,
                                      const struct stat* like,
                                      TimeStamp stamp = TimeStamp::OfSource);

// A new name beside the file `name` of the pattern that RemoveLeftovers
// removes (".NAME.new-XXXXXX"), for a file that is to be renamed into place.
std::string FreshTemporaryName(const std::string& name);
// A new file of such a name in `directory`, made exclusively with `access`
// (O_RDWR or O_WRONLY) and `mode` as CreateUniqueFile makes it, and its name.
Result<NamedFile> CreateTemporaryBeside(int directory, const std::string& name, int access,
                                        mode_t mode);

}  // namespace quorbis
