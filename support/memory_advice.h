// Hints to the kernel about memory a command is about to fill.
#pragma once

#include <cstddef>

namespace quorbis {

// Asks for the whole pages of [start, start + size) to be backed by huge
// pages where the system gives them: a buffer of megabytes filled once (a
// forum data file, a JSON input) otherwise costs a page fault every 4 KiB,
// which costs more than the filling. A hint only: nothing fails without it.
void AdviseHugePages(void* start, size_t size);

}  // namespace quorbis
