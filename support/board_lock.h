// One lock per board: an exclusive flock on ".quorbis.lock" in the board
// directory, a file that is never deleted (so that two runs started together
// cannot each remove the other's lock) and that holds the holder's process id
// as text. The editor takes it before it touches the working copy, and so
// does every command that writes to the board; it is held until the object
// goes (or the process ends).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

class BoardLock {
 public:
  static constexpr std::string_view FileName = ".quorbis.lock";

  enum class Outcome {
    Held,           // this object holds the lock
    HeldByAnother,  // another run holds it: holder() is its process id
    Failed,         // the lock file could not be made or used: error() says why
  };

  BoardLock() = default;

  // Takes the lock of the board whose directory is open as `boardDirectory`
  // (or named by the host path `boardDirectory`). The lock
  // file is made when missing, with mode 0660 (as root, it then belongs to
  // the directory's owner and group), since whoever can open it can hold the
  // lock; an existing one that others may open loses those bits when it is
  // ours (or we are root). One we can read but not write locks without our
  // process id in it; one we cannot open at all refuses the run, as a board
  // that is not ours to edit. A symbolic link, a pipe or a file with other
  // names is refused, never followed or written. While another run holds
  // the lock, it is waited for up to `waitSeconds` (0: not at all).
  static BoardLock Take(int boardDirectory, int waitSeconds = 0);
  static BoardLock Take(const std::string& boardDirectory, int waitSeconds = 0);

  Outcome outcome() const { return outcome_; }
  bool held() const { return outcome_ == Outcome::Held; }
  pid_t holder() const { return holder_; }       // HeldByAnother: 0 when the file names no live one
  const Error& error() const { return error_; }  // Failed: why

  // The lines that refuse a run which could not take the lock: the message
  // of a working copy that cannot be deleted (`workPath` as it is to be
  // shown), then who holds the lock or why it could not be taken.
  std::vector<std::string> RefusalLines(std::string_view workPath) const;
  // Failed: why, for a sentence: ".quorbis.lock: not a regular file".
  std::string FailureCause() const;

  // Gives the lock up now.
  void Release();

 private:
  Outcome outcome_ = Outcome::Failed;
  FileDescriptor file_;
  pid_t holder_ = 0;
  Error error_;
};

}  // namespace quorbis
