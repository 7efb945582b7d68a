// Replacing a file by a copy of another so that the replaced file is always
// either its old or its new content, never missing or partly written.
#pragma once

#include <string>

namespace quorbis {

enum class ReplaceOutcome {
  Replaced,
  // The target could not be replaced: it does not exist, is not a regular
  // file, no file can be made beside it, or the final rename failed. The
  // target is unchanged.
  TargetRefused,
  // The source could not be read or its copy could not be written and
  // flushed. The target is unchanged.
  CopyFailed,
};

struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::Replaced;
  int error = 0;  // errno of the step that failed
};

// Replaces the host file `target` (the real file when it is a symbolic link)
// by a copy of the host file `source`: the copy is written to a temporary
// file in the target's directory, given the source's modification time and
// the target's permission bits, flushed to disk and renamed over the target;
// then the directory is flushed. No temporary file is left behind; where the
// file system has unnamed files (O_TMPFILE) the copy has no name until it is
// complete, so that a process killed while it copies leaves none either.
ReplaceResult ReplaceFileSafely(const std::string& source, const std::string& target);

}  // namespace quorbis
