// The changes between two forum data files, field by field, as `quorbis
// diff` prints them and `quorbis restore --dry-run` shows what a restore
// would change:
//
//   forum 3 (New Users): KeepUploadsInForum N -> Y
//   forum 4: only in FORUM.B01
#pragma once

#include <cstdint>
#include <string>

#include "support/result.h"
#include "tools/formats/change_output.h"

namespace quorbis {

struct FileChanges {
  bool differ = false;
  int64_t forums = 0;  // the forums that differ, or that only one file holds
};

// Gives `out` a change for each field in which the two open files differ,
// forum by forum, then the reserved bytes, each record only one of them
// holds, and differing bytes after the last whole record. `oldShown` and
// `newShown` name the files in those lines (fit for the terminal already).
// Both are read from their start, a record at a time. The caller finishes
// `out`. A read that fails ends the comparison: the Error holds its errno
// and, as `what`, the shown name of the file that could not be read.
Result<FileChanges> WriteFileChanges(int oldFile, const std::string& oldShown, int newFile,
                                     const std::string& newShown, ChangeOutput& out);

}  // namespace quorbis
