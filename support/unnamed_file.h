// A file without a name holding bytes made in memory, for an operation that
// copies from a descriptor, such as the safe replace.
#pragma once

#include <string_view>

#include "support/posix_files.h"

namespace quorbis {

// An unnamed file holding `bytes`, its time stamp the time of the call. Made
// in the open directory `beside` where that file system has unnamed files,
// so that a copy from it to a file there is the kernel's own; else in
// memory. Not open, with `error` set, when it cannot be made or filled.
FileDescriptor UnnamedFileHolding(int beside, std::string_view bytes, int& error);

}  // namespace quorbis
