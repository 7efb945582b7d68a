// Drawing one full page of the list into the screen: ten records read from
// the working copy and drawn, against the ten reads alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "bench_board.h"
#include "browser/forum_row.h"
#include "console/screen.h"
#include "editor/item_table.h"
#include "support/work_file.h"

namespace quorbis::bench {
namespace {

void BM_DrawPage(benchmark::State& state) {
  WorkFile workFile = BenchWorkCopy("LIST.DAT");
  Screen screen;
  // Allocated once, outside the timed loop; each read overwrites the same RecordSize bytes.
  std::string record(RecordSize, '\0');
  int display = 0;
  for (auto _ : state) {
    // Puts the cursor back, so that each iteration starts drawing from the same place.
    screen.Locate(10, 1);
    for (int32_t forum = 1; forum <= 10; ++forum) {
      workFile.ReadAt(RecordOffset(forum), record.data(), RecordSize);
      DrawForumRow(screen, forum, record, display);
    }
    // One display per iteration, from 0 to FieldDisplayCount - 1 and round again, so the reported
    // time is a mean over the displays.
    display = (display + 1) % FieldDisplayCount;
    benchmark::DoNotOptimize(screen.At(10, 1));
  }
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMicrosecond);

// Reads the same offsets and sizes as BM_DrawPage, but by bare pread on FORUM.DAT, without
// WorkFile or Screen.
void BM_DrawPageBaseline(benchmark::State& state) {
  const int fd = open(BenchPath("FORUM.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open failed");
  char record[RecordSize];
  for (auto _ : state) {
    for (int32_t forum = 1; forum <= 10; ++forum) {
      // A short read counts as failure too, so a file of fewer than ten records stops the run.
      if (pread(fd, record, RecordSize, RecordOffset(forum)) != RecordSize) {
        throw std::runtime_error("pread failed");
      }
    }
    benchmark::DoNotOptimize(record[0]);
  }
  close(fd);
}
BENCHMARK(BM_DrawPageBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorbis::bench
