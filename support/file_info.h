// What a file is, asked of the system: the status of an open descriptor, of
// a directory's entry itself, or of what a path leads to; and the access
// and waiting of an open descriptor. The layers above ask here instead of
// calling the system themselves.
#pragma once

#include <sys/stat.h>

#include <string>

#include "support/result.h"

namespace quorbis {

// The status of the open file `fd`.
Result<struct stat> StatusOfOpen(int fd);

// The status of the entry `name` in the open directory `directory`, the
// entry itself: a symbolic link's own, never the file it leads to.
Result<struct stat> StatusOfEntry(int directory, const std::string& name);

// The status of the file the host path `path` leads to, its links followed.
Result<struct stat> StatusOfPath(const std::string& path);

// Whether `fd` is an open descriptor that may be written (opened write-only
// or for reading and writing).
bool OpenForWriting(int fd);

// Makes writes to `fd` wait for room, as a shell's redirection does, where
// it was opened not to wait (O_NONBLOCK) so that its open could not hang.
Result<void> WaitOnWrites(int fd);

}  // namespace quorbis
