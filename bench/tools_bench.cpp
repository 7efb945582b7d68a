// The save of `quorbis import` and `quorbis set` against the editor's save,
// on the largest board: both replace the forum data file after the
// changed-meanwhile look; the editor copies its working copy on disk, the
// tools the board they hold in memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "bench_board.h"
#include "record/forum_record.h"
#include "support/file_fingerprint.h"
#include "support/safe_replace.h"
#include "tools/tool_board.h"

namespace quorbis::bench {
namespace {

constexpr std::string_view SavedName = "TOOLSAVE";

// A board in the benchmark directory whose forum data file is TOOLSAVE.DAT,
// a copy of the largest board, on drive C:.
std::string ToolBoardDirectory() {
  static const std::string directory = [] {
    std::string config(1024, ' ');
    config.replace(77, 8, "TOOLSAVE");
    config.replace(232, 2, "C:");
    config[613] = static_cast<char>(LargestForumCount & 0xFF);
    config[614] = static_cast<char>(LargestForumCount >> 8);
    std::ofstream(BenchPath("VIVEDI.CNF"), std::ios::binary) << config;
    std::ifstream in(BenchPath("FORUM.DAT"), std::ios::binary);
    std::ofstream(BenchPath(std::string(SavedName) + ".DAT"), std::ios::binary) << in.rdbuf();
    return BenchDirectory();
  }();
  return directory;
}

void BM_ToolsSave(benchmark::State& state) {
  StringSink out;
  StringSink err;
  DriveMap drives;
  drives.SetRoot('C', ToolBoardDirectory());
  ToolContext context{BenchDirectory(), drives, out, err, 0};
  ToolArguments arguments;
  arguments.command = ToolCommand::Import;
  arguments.board = BenchDirectory();
  std::optional<ToolBoard> board = ToolBoard::Locate(arguments, context);
  if (!board || !board->Lock()) {
    state.SkipWithError("no board");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!board->Read(true)) state.SkipWithError("cannot read");
    const std::string bytes = board->data().bytes();
    state.ResumeTiming();
    if (board->Save(bytes) != ToolSuccess) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_ToolsSave)->Unit(benchmark::kMillisecond);

// The editor's save: the look, then its working copy on disk copied over
// the forum data file.
void BM_EditorSave(benchmark::State& state) {
  const std::string target = BenchPath(std::string(SavedName) + ".DAT");
  const std::string work = BenchPath("TMPFORUM.DAT");
  ToolBoardDirectory();
  {
    std::ifstream in(BenchPath("FORUM.DAT"), std::ios::binary);
    std::ofstream(work, std::ios::binary) << in.rdbuf();
  }
  const int working = ::open(work.c_str(), O_RDONLY | O_CLOEXEC);
  int error = 0;
  const std::optional<ReplaceTarget> resolved = ReplaceTarget::Resolve(target, error);
  if (working < 0 || !resolved) {
    state.SkipWithError("no working copy");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    struct stat info {};
    FileDescriptor file = resolved->OpenForReading(info, error);
    uint64_t checksum = 0;
    int64_t size = 0;
    ReadChecksum(file.get(), checksum, size);
    const FileFingerprint seen = FingerprintOf(info, checksum);
    state.ResumeTiming();
    if (CompareWithFingerprint(resolved->directory(), resolved->name(), seen) !=
            FileComparison::Same ||
        ReplaceFromDescriptor(working, *resolved).outcome != ReplaceOutcome::Replaced) {
      state.SkipWithError("save failed");
    }
  }
  ::close(working);
}
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbis::bench
