// A file that lives in memory only: bytes made in memory handed to an
// operation that copies from a descriptor, such as the safe replace.
#pragma once

#include <string_view>

#include "support/posix_files.h"

namespace quorbis {

// An unnamed file holding `bytes`, its time stamp the time of the call.
// Not open, with `error` set, when it cannot be made or filled.
FileDescriptor MemoryFileHolding(std::string_view bytes, int& error);

}  // namespace quorbis
