// A file written whole or not at all. The text goes to a new file beside the
// target, which is flushed and put in the target's place only once all of it
// is written: a reader of the target sees its old content or the complete
// new one, and a failure leaves the target as it was.
//
// The new file has no name while it is written (an unnamed file of the
// target's directory, where the file system has them), so that a process
// killed meanwhile leaves nothing behind. It is named ".NAME.part-XXXXXX"
// only from the moment it is complete until it is renamed over the target,
// or from the start where the file system has no unnamed files; while it
// has that name it is locked (flock), so that the next output into the
// directory can tell the leftover of a killed process, which it removes,
// from the file of one that is still writing, which it leaves alone.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

class AtomicOutput {
 public:
  // Makes the new file beside the host path `target`. A target that exists
  // must be a regular file or a symbolic link (which is replaced, never
  // followed). A regular target's owner, group and permission bits pass to
  // the new file, as far as the running user may give them; any other new
  // file gets no bit beyond `allowed` (nor, as always, those of the umask).
  // Leftovers of killed outputs in the directory are removed first. Fails
  // when the new file cannot be made (EISDIR for a directory, ENODEV for
  // another kind of file under the target's name).
  static Result<AtomicOutput> Create(const std::string& target, mode_t allowed = 0666);

  AtomicOutput(AtomicOutput&& other) noexcept = default;
  AtomicOutput& operator=(AtomicOutput&& other) = delete;
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;
  // A file never committed is removed.
  ~AtomicOutput();

  // Appends to the new file.
  Result<void> Write(std::string_view bytes);
  // Flushes the new file and puts it in the target's place (replacing, by
  // its name, what has appeared there meanwhile); after a failure the new
  // file is gone and the target unchanged.
  Result<void> Commit();

 private:
  AtomicOutput() = default;
  Result<void> Name();
  void Discard();

  FileDescriptor directory_;
  FileDescriptor file_;    // locked while it has a name
  std::string name_;       // the target's name in its directory
  std::string temporary_;  // the new file's, empty while it has none
  bool existed_ = false;   // Create found a target (a symbolic link counts)
  struct stat targetInfo_ {};
  bool done_ = false;
};

// Removes from the open directory `directory` the files ".NAME.part-XXXXXX"
// (any NAME) that outputs killed before their commit left behind: regular
// files whose lock can be taken. A file that a running output holds, or that
// cannot be opened to tell, is left, and so is every name of another shape.
// The count removed.
int RemoveDeadOutputs(int directory);

}  // namespace quorbis
