/*
 * Narrows the range to whole pages, start rounded up and end down: with 4096-byte pages, 10000
 * bytes at address 4100 leave 8192 to 12288.
 */
#include "support/memory_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace quorbis {

void AdviseHugePages(void* start, size_t size) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
  const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + size) / page * page;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace quorbis
