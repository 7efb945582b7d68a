// The working copy TMPFORUM.DAT: made once, exclusively, in the board
// directory, and held open for the whole run, so that what is read, edited
// and saved is always this one file, whatever becomes of its name. Positioned
// reads and writes of records and fields; a failure the file system reports
// there is a run-time failure and throws FatalError.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_fingerprint.h"
#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

// A copy of the edits kept beside the working copy (WorkFile::KeepCopy).
struct KeptCopyEntry {
  std::string name;  // "TMPFORUM.SAV"
  off_t size = 0;
  struct timespec modified {};
};

// The kept copies of the working copy `workName` (TMPFORUM.SAV, then
// TMPFORUM.S01 ... TMPFORUM.S99) present in `directory` as regular files, in
// that order; a link or anything else under such a name is no kept copy.
std::vector<KeptCopyEntry> ListKeptCopies(int directory, const std::string& workName);

// Whether `name` is one of the kept copies' names of the working copy
// `workName`, as DOS sees names (without regard to case).
bool IsKeptCopyName(std::string_view name, const std::string& workName);

class WorkFile {
 public:
  WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  WorkFile(WorkFile&& other) noexcept;
  WorkFile& operator=(WorkFile&& other) noexcept;
  ~WorkFile();

  // Removes what is left under `name` in the open directory `directory` by an
  // earlier run: a file, or a symbolic link or pipe planted in its place
  // (removed, never followed). Done when it is gone or was never there;
  // fails with EISDIR for a directory, which is not removed.
  static Result<void> RemoveLeftover(int directory, const std::string& name);
  // The same, but a regular file found there is first taken as a mere
  // reference, which is given back (not opened for reading or writing, so
  // nothing is ever read or written through it): the kernel frees its
  // blocks, 14 MB on the largest board, only when the reference is closed,
  // and the caller chooses when that is. A link or any other kind of file is
  // removed at once, and the reference given back is then not open.
  static Result<FileDescriptor> TakeLeftover(int directory, const std::string& name);

  // Creates `name` in `directory` exclusively, never through a link, with
  // the permission bits of `like` whatever the umask, and as root its owner
  // and group (as another user the group where allowed). Writes past the end
  // extend the file to a whole number of `recordSize` blocks.
  static Result<WorkFile> Create(int directory, const std::string& name, const struct stat& like,
                                 int64_t recordSize);

  // Copies the open file `source`, whose status was `sourceInfo`, into the
  // new working copy and gives it the source's modification time; fails with
  // EINTR when `stop` ended it. The copy is not read back here for its
  // checksum: CopiedFingerprint does that when asked.
  Result<void> FillFrom(int source, const struct stat& sourceInfo, const StopCheck& stop = {});

  // The fingerprint of the source as FillFrom copied it: its status as given
  // then and the checksum of the bytes copied. The checksum is read from the
  // working copy the first time it is asked for, and before the first write
  // into the copy whatever comes first, so that it is always of the bytes
  // copied. Fails with EINVAL when nothing was filled, with the errno of a
  // failed read, or with EINTR when `stop` ended it (the next call reads again).
  Result<FileFingerprint> CopiedFingerprint(const StopCheck& stop = {});

  // The rest of start-up, done on a thread of its own at the lowest priority
  // while the program waits for the sysop, so that the terminal (or the
  // connection that carries it) takes the first frame first: `release`, the
  // last run's copy, is closed on that thread, where the kernel frees its
  // blocks, and the copy is read back for its checksum. CopiedFingerprint, a
  // write and Close wait for it; a signal is never taken on that thread.
  // Where no thread can be started, `release` is closed at once and the
  // checksum read when it is asked for.
  void FinishInBackground(FileDescriptor release);

  bool isOpen() const { return file_.ok(); }
  int descriptor() const { return file_.get(); }

  // Reads `size` bytes at `offset`; bytes past the end of the file read as NUL.
  void ReadAt(int64_t offset, void* buffer, size_t size) const;
  // Writes exactly `size` bytes at `offset`; a gap past the end fills with
  // NUL, and a write past the end extends the file to whole records. The
  // fingerprint of the bytes copied is taken first, if it has not been.
  void WriteAt(int64_t offset, const void* buffer, size_t size);
  // The file's size as this run has made it: as copied or opened, grown by
  // writes past the end, cut back by ShrinkTo.
  int64_t size() const { return size_; }
  // Cuts the file back to `size` bytes, where a write past the end that is
  // taken back had extended it; a size not below the file's does nothing.
  void ShrinkTo(int64_t size);

  // True while the working copy's name in its directory still leads to this
  // file (not removed, renamed, or replaced by another file or a link).
  bool NameLeadsHere() const;

  // Keeps the edits for good: a copy of this very file, whatever has become
  // of its name, made exclusively beside it under the first free kept name
  // (TMPFORUM.SAV, or TMPFORUM.S01 ... TMPFORUM.S99 when that is taken),
  // never through a link, with this file's owner, group and mode, flushed
  // to disk. No start-up or command ever removes a kept copy. Its name; fails
  // with EEXIST when every kept name is taken.
  Result<std::string> KeepCopy() const;

  // Releases the file; a failure the close reports (data that never reached
  // the file) throws FatalError. Closing twice does nothing.
  void Close();

  // Removes a copy that could not be completed: its name goes only while it
  // still leads to this very file (whatever another account put there
  // instead stays), then the file is released. Never throws.
  void Discard() noexcept;

 private:
  struct Background;
  // Waits for the background thread, keeps the checksum it read, if any.
  void TakeBackground();
  // The fingerprint of the bytes copied, taken before the first change to
  // the file.
  void TakeCopiedFingerprint();

  // First, so that a move into this object stops its thread before its
  // file changes.
  std::unique_ptr<Background> background_;
  FileDescriptor file_;
  FileDescriptor directory_;  // where the name lives
  std::string name_;
  int64_t recordSize_ = 1;
  int64_t size_ = 0;              // as far as this run has made it
  bool filled_ = false;           // FillFrom has copied the source
  bool checksumPending_ = false;  // filled, the copy not yet read back
  FileFingerprint copied_;        // the source as it was copied
};

}  // namespace quorbis
