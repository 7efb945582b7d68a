// Reading the files a command is given by name (an import file, the two
// files of a diff, a backup): opened without waiting, never as a terminal,
// and only when they are regular files, then read by position.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "support/posix_files.h"

namespace quorbis {

// A file opened for reading, and its status when it was opened.
struct OpenedFile {
  FileDescriptor file;
  struct stat info {};
};

// Opens a host path for reading. A pipe without a writer does not hold the
// open up, and anything but a regular file (a directory, a pipe, a device, a
// socket) is refused: EISDIR for a directory, ENODEV for the rest. `info` is
// the file's status. Not open, with `error` set, when refused or failed.
FileDescriptor OpenRegularFile(const std::string& hostPath, struct stat& info, int& error);

// `file` as it is when it opened (errno then set) and is a regular file,
// with its status in `info`; else not open, with `error` set as above.
FileDescriptor KeepIfRegular(FileDescriptor file, struct stat& info, int& error);

// Reads from byte `offset` until `buffer` is full or the file ends; `got` is
// the number of bytes read. 0 or the errno of the failure.
int ReadAt(int fd, int64_t offset, std::span<char> buffer, size_t& got);

// Reads the next bytes of a file or a pipe from its offset, as many as
// there are up to the buffer's size; `got` 0 at the end. 0 or the errno.
int ReadSome(int fd, std::span<char> buffer, size_t& got);

// Whether the two open regular files, of status `aInfo` and `bInfo`, hold
// the same bytes; false also when one cannot be read.
bool SameContent(int a, const struct stat& aInfo, int b, const struct stat& bInfo);

}  // namespace quorbis
