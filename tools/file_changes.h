// The changes between two forum data files, field by field, as `quorbis
// diff` prints them and `quorbis restore --dry-run` shows what a restore
// would change:
//
//   forum 3 (New Users): KeepUploadsInForum N -> Y
//   forum 4: only in FORUM.B01
#pragma once

#include <string>

#include "tools/tool_output.h"

namespace quorbis {

struct FileChanges {
  bool differ = false;
  // A read that failed: its errno, and which file (0 the old, 1 the new).
  int error = 0;
  int failedSide = 0;
};

// Writes to `out` a line for each field in which the two open files differ,
// forum by forum, one for each record only one of them holds, and one for
// differing bytes after the last whole record. `oldShown` and `newShown`
// name the files in those lines (fit for the terminal already). Both are
// read from their start, a record at a time.
FileChanges WriteFileChanges(int oldFile, const std::string& oldShown, int newFile,
                             const std::string& newShown, TextSink& out);

}  // namespace quorbis
