/*
 * Builds the new content under a temporary name and renames it into place through one directory
 * descriptor held from Create to the end, so a directory moved meanwhile still gets the right
 * file. Calls run Create, any number of Writes, then Commit. The done_ flag ends the object's
 * life: once set, Write and Commit return EBADF and the destructor removes nothing.
 */
#include "support/atomic_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorbis {

std::optional<AtomicOutput> AtomicOutput::Create(const std::string& target, int& error) {
  AtomicOutput output;
  output.name_ = NameOf(target);
  if (output.name_.empty() || output.name_ == "." || output.name_ == "..") {
    error = EISDIR;
    return std::nullopt;
  }
  output.directory_ =
      FileDescriptor(OpenRetrying(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!output.directory_.ok()) {
    error = errno;
    return std::nullopt;
  }
  const int directory = output.directory_.get();
  mode_t mode = 0666;  // less the umask, as for any new file
  if (::fstatat(directory, output.name_.c_str(), &output.targetInfo_, AT_SYMLINK_NOFOLLOW) == 0) {
    output.existed_ = true;
    if (S_ISDIR(output.targetInfo_.st_mode)) {
      error = EISDIR;
      return std::nullopt;
    }
    if (!S_ISREG(output.targetInfo_.st_mode) && !S_ISLNK(output.targetInfo_.st_mode)) {
      error = ENODEV;
      return std::nullopt;
    }
    // Keeps only the permission bits: 0100640 gives 0640, and set-ID bits are dropped.
    if (S_ISREG(output.targetInfo_.st_mode)) mode = output.targetInfo_.st_mode & 0777;
  } else if (errno != ENOENT) {
    error = errno;
    return std::nullopt;
  }
  // ".NAME.part-XXXXXX": a dot name, so that DOS and ls do not show it.
  output.file_ = CreateUniqueFile(directory, "." + output.name_ + ".part-", O_WRONLY, mode,
                                  output.temporary_);
  if (!output.file_.ok()) {
    error = errno;
    output.done_ = true;  // nothing to remove
    return std::nullopt;
  }
  // An existing file's bits whatever the umask.
  if (output.existed_ && S_ISREG(output.targetInfo_.st_mode)) ::fchmod(output.file_.get(), mode);
  return output;
}

AtomicOutput::~AtomicOutput() { Discard(); }

void AtomicOutput::Discard() {
  if (done_ || !directory_.ok()) return;
  done_ = true;
  file_.Close();
  ::unlinkat(directory_.get(), temporary_.c_str(), 0);
}

// A failure is not remembered, so the caller must drop the object then; Commit would publish the
// partial file.
int AtomicOutput::Write(std::string_view bytes) {
  if (done_) return EBADF;
  return WriteAll(file_.get(), bytes.data(), bytes.size());
}

int AtomicOutput::Commit() {
  if (done_) return EBADF;
  if (const int error = FlushToDisk(file_.get())) {
    Discard();
    return error;
  }
  // Close can report a delayed write error, so it comes before the rename.
  if (const int error = file_.Close()) {
    Discard();
    return error;
  }
  if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), name_.c_str()) != 0) {
    // Saved first, since the calls in Discard may change errno.
    const int error = errno;
    Discard();
    return error;
  }
  done_ = true;
  ::fsync(directory_.get());
  return 0;
}

}  // namespace quorbis
