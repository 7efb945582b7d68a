// A search of the list by name on the largest board: every one of the 65,535
// names read from the working copy and compared, because none holds the text,
// against reading the same records in the same blocks alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "bench_board.h"
#include "browser/name_search.h"
#include "record/forum_record.h"
#include "support/work_file.h"

namespace quorbis::bench {
namespace {

void BM_FindNameHeldByNone(benchmark::State& state) {
  const WorkFile workFile = BenchWorkCopy("SEARCH.DAT");
  const NameSearch search(workFile, LargestForumCount);
  for (auto _ : state) {
    if (search.FindFrom(1, "NOWHERE")) throw std::logic_error("a name holds NOWHERE");
  }
}
BENCHMARK(BM_FindNameHeldByNone)->Unit(benchmark::kMillisecond);

void BM_FindNameBaseline(benchmark::State& state) {
  const int fd = open(BenchPath("FORUM.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open failed");
  constexpr int32_t Block = 256;
  std::vector<char> block(static_cast<size_t>(Block) * RecordSize);
  for (auto _ : state) {
    for (int32_t forum = 1; forum <= LargestForumCount; forum += Block) {
      const int32_t count = std::min(Block, LargestForumCount - forum + 1);
      const auto size = static_cast<ssize_t>(count) * RecordSize;
      if (pread(fd, block.data(), static_cast<size_t>(size), RecordOffset(forum)) != size) {
        throw std::runtime_error("pread failed");
      }
    }
    benchmark::DoNotOptimize(block.data());
  }
  close(fd);
}
BENCHMARK(BM_FindNameBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbis::bench
