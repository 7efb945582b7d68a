// The changes between two forum data files, field by field, as `quorbis
// diff` prints them and `quorbis restore --dry-run` shows what a restore
// would change:
//
//   forum 3 (New Users): KeepUploadsInForum N -> Y
//   forum 4: only in FORUM.B01
#pragma once

#include <cstdint>
#include <string>

#include "tools/formats/change_output.h"

namespace quorbis {

struct FileChanges {
  bool differ = false;
  int64_t forums = 0;  // the forums that differ, or that only one file holds
  // A read that failed: its errno, and which file (0 the old, 1 the new).
  int error = 0;
  int failedSide = 0;
};

// Gives `out` a change for each field in which the two open files differ,
// forum by forum, then the reserved bytes, each record only one of them
// holds, and differing bytes after the last whole record. `oldShown` and
// `newShown` name the files in those lines (fit for the terminal already).
// Both are read from their start, a record at a time. The caller finishes
// `out`.
FileChanges WriteFileChanges(int oldFile, const std::string& oldShown, int newFile,
                             const std::string& newShown, ChangeOutput& out);

}  // namespace quorbis
