// The save of the largest forum data file against the same copy made by a
// copy_file_range loop, the fastest copy the kernel offers, one fsync and one
// rename.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "bench_board.h"
#include "support/safe_replace.h"

namespace quorbis::bench {
namespace {

void CopyFileRangeLoop(const std::string& source, const std::string& destination) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("open failed");
  while (copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0) > 0) {
  }
  close(in);
  close(out);
}

// The save: the working copy replaces the forum data file in one rename,
// keeping the argument's count of numbered backups (0 and the default 3).
void BM_SafeReplace(benchmark::State& state) {
  const std::string source = BenchPath("FORUM.DAT");
  const std::string destination = BenchPath("SAVED.DAT");
  CopyFileRangeLoop(source, destination);
  const int backups = static_cast<int>(state.range(0));
  // As the editor saves: the target resolved once, the working copy held.
  const FileDescriptor working(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  const Result<ReplaceTarget> target = ReplaceTarget::Resolve(destination);
  if (!working.ok() || !target) {
    state.SkipWithError("no working copy");
    return;
  }
  for (auto _ : state) {
    const Result<Replaced> result = ReplaceFromDescriptor(working.get(), *target, {}, backups);
    if (!result || (backups > 0 && !result->backup.made())) {
      state.SkipWithError("replace failed");
    }
  }
}
BENCHMARK(BM_SafeReplace)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The save's limit: the same copy, one fsync and one rename.
void BM_SaveBaseline(benchmark::State& state) {
  const std::string source = BenchPath("FORUM.DAT");
  const std::string temporary = BenchPath("SAVE.TMP");
  const std::string destination = BenchPath("SAVED.DAT");
  for (auto _ : state) {
    CopyFileRangeLoop(source, temporary);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    fsync(fd);
    close(fd);
    rename(temporary.c_str(), destination.c_str());
  }
}
BENCHMARK(BM_SaveBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbis::bench
