// The command-line tools on the largest board, inside the process: check,
// export and import without the program's start, beside one read of the
// file a block at a time (what `cat` does), so that the process figures of
// tools_bench.py can be taken apart. Then the save of `quorbis import` and
// `quorbis set` against the editor's save: both replace the forum data file
// after the changed-meanwhile look; the editor copies its working copy on
// disk, the tools the board they hold in memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "bench_board.h"
#include "record/config_file.h"
#include "record/encoding.h"
#include "record/forum_record.h"
#include "support/file_fingerprint.h"
#include "support/safe_replace.h"
#include "tools/board/tool_board.h"
#include "tools/commands/commands.h"

namespace quorbis::bench {
namespace {

constexpr std::string_view SavedName = "TOOLSAVE";

// A board in the benchmark directory whose forum data file is TOOLSAVE.DAT,
// a copy of the largest board, on drive C:.
std::string ToolBoardDirectory() {
  static const std::string directory = [] {
    std::string config(1024, ' ');
    config.replace(ConfigNameOffset, ConfigNameSize, PaddedText(SavedName, ConfigNameSize));
    config.replace(ConfigDirOffset, ConfigDirSize, PaddedText("C:", ConfigDirSize));
    config.replace(ConfigCountOffset, 2, Uint16Bytes(LargestForumCount));
    std::ofstream(BenchPath("VIVEDI.CNF"), std::ios::binary) << config;
    std::ifstream in(BenchPath("FORUM.DAT"), std::ios::binary);
    std::ofstream(BenchPath(std::string(SavedName) + ".DAT"), std::ios::binary) << in.rdbuf();
    return BenchDirectory();
  }();
  return directory;
}

// A sink that keeps only the count of what it is given, as /dev/null would.
class CountingSink : public TextSink {
 public:
  bool Write(std::string_view text) override {
    bytes_ += text.size();
    return true;
  }
  size_t bytes() const { return bytes_; }

 private:
  size_t bytes_ = 0;
};

// Runs a command on the largest board as the program would, its output
// counted; the exit status.
int RunOnBoard(ToolCommand command, std::vector<std::string> operands,
               std::optional<ExportFormat> format = std::nullopt, TextSink* out = nullptr) {
  CountingSink counted;
  StringSink err;
  DriveMap drives;
  drives.SetRoot('C', ToolBoardDirectory());
  ToolContext context{BenchDirectory(), drives, out != nullptr ? *out : counted, err, 0};
  ToolArguments arguments;
  arguments.command = command;
  arguments.board = BenchDirectory();
  arguments.format = format;
  arguments.dryRun = command == ToolCommand::Import;
  arguments.operands = std::move(operands);
  switch (command) {
    case ToolCommand::Check: return RunCheck(arguments, context);
    case ToolCommand::Export: return RunExport(arguments, context);
    case ToolCommand::Import: return RunImport(arguments, context);
    default: throw std::logic_error("no benchmark for this command");
  }
}

// The floor of every command that reads the board: its file read once, a
// block of 128 KiB at a time, as cat reads it.
void BM_ToolsReadBaseline(benchmark::State& state) {
  const std::string path = BenchPath(std::string(SavedName) + ".DAT");
  ToolBoardDirectory();
  std::vector<char> block(128 * 1024);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t total = 0;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
      total += static_cast<size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ToolsReadBaseline)->Unit(benchmark::kMillisecond);

void BM_ToolsCheck(benchmark::State& state) {
  for (auto _ : state) {
    if (RunOnBoard(ToolCommand::Check, {}) != ToolSuccess) state.SkipWithError("check failed");
  }
}
BENCHMARK(BM_ToolsCheck)->Unit(benchmark::kMillisecond);

void BM_ToolsExport(benchmark::State& state) {
  const auto format = static_cast<ExportFormat>(state.range(0));
  for (auto _ : state) {
    if (RunOnBoard(ToolCommand::Export, {}, format) != ToolSuccess) {
      state.SkipWithError("export failed");
    }
  }
}
BENCHMARK(BM_ToolsExport)
    ->Arg(static_cast<int>(ExportFormat::Csv))
    ->Arg(static_cast<int>(ExportFormat::Json))
    ->Unit(benchmark::kMillisecond);

// The import of the board's own export, which changes nothing (a dry run:
// the read of the file and of the board, every value compared).
void BM_ToolsImportUnchanged(benchmark::State& state) {
  const auto format = static_cast<ExportFormat>(state.range(0));
  const std::string path =
      BenchPath(format == ExportFormat::Json ? "unchanged.json" : "unchanged.csv");
  StringSink exported;
  if (RunOnBoard(ToolCommand::Export, {}, format, &exported) != ToolSuccess) {
    state.SkipWithError("export failed");
    return;
  }
  std::ofstream(path, std::ios::binary) << exported.text();
  for (auto _ : state) {
    if (RunOnBoard(ToolCommand::Import, {path}) != ToolSuccess)
      state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ToolsImportUnchanged)
    ->Arg(static_cast<int>(ExportFormat::Csv))
    ->Arg(static_cast<int>(ExportFormat::Json))
    ->Unit(benchmark::kMillisecond);

void BM_ToolsSave(benchmark::State& state) {
  StringSink out;
  StringSink err;
  DriveMap drives;
  drives.SetRoot('C', ToolBoardDirectory());
  ToolContext context{BenchDirectory(), drives, out, err, 0};
  ToolArguments arguments;
  arguments.command = ToolCommand::Import;
  arguments.board = BenchDirectory();
  std::optional<ToolBoard> board = ToolBoard::Locate(BoardRequestOf(arguments), context);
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
  const Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(target);
  if (working < 0 || !resolved) {
    state.SkipWithError("no working copy");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const Result<OpenedFile> file = resolved->OpenForReading();
    struct stat info {};
    uint64_t checksum = 0;
    if (file) {
      const Result<FileChecksum> read = ReadChecksum(file->file.get());
      if (read) checksum = read->checksum;
      info = file->info;
    }
    const FileFingerprint seen = FingerprintOf(info, checksum);
    state.ResumeTiming();
    if (CompareWithFingerprint(resolved->directory(), resolved->name(), seen) !=
            FileComparison::Same ||
        !ReplaceFromDescriptor(working, *resolved)) {
      state.SkipWithError("save failed");
    }
  }
  ::close(working);
}
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbis::bench
