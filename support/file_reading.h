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
#include "support/result.h"

namespace quorbis {

// A file opened for reading, and its status when it was opened.
struct OpenedFile {
  FileDescriptor file;
  struct stat info {};
};

// Opens a host path for reading. A pipe without a writer does not hold the
// open up, and anything but a regular file (a directory, a pipe, a device, a
// socket) is refused: EISDIR for a directory, ENODEV for the rest.
Result<OpenedFile> OpenRegularFile(const std::string& hostPath);

// The file `opened` gave, kept when it is a regular file; refused as above.
Result<OpenedFile> KeepIfRegular(Result<FileDescriptor> opened);

// Reads from byte `offset` until `buffer` is full or the file ends: the
// number of bytes read.
Result<size_t> ReadAt(int fd, int64_t offset, std::span<char> buffer);

// Reads the next bytes of a file or a pipe from its offset, as many as
// there are up to the buffer's size: their number, 0 at the end.
Result<size_t> ReadSome(int fd, std::span<char> buffer);

// Whether the two open regular files, of status `aInfo` and `bInfo`, hold
// the same bytes; false also when one cannot be read.
bool SameContent(int a, const struct stat& aInfo, int b, const struct stat& bInfo);

}  // namespace quorbis
