// A mass edit of one flag over all 65,535 forums, every forum changed: ours
// through the field rules against the same reads and writes made directly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "bench_board.h"
#include "console/line_editor.h"
#include "console/memory_terminal.h"
#include "editor/change_history.h"
#include "editor/field_rules.h"
#include "editor/forum_session.h"
#include "editor/item_table.h"
#include "support/file_ops.h"
#include "support/work_file.h"

namespace quorbis::bench {
namespace {

// One working copy for the whole run, which both benchmarks edit.
WorkFile& EditWork() {
  static WorkFile work = BenchWorkCopy("EDIT.DAT");
  return work;
}

const std::string& EditCopy() {
  EditWork();
  static const std::string path = BenchPath("EDIT.DAT");
  return path;
}

// The flag value that changes every forum: the opposite of what forum 1 holds
// (all forums hold the same, the runs before left them so).
char ChangingValue() {
  const int fd = open(EditCopy().c_str(), O_RDONLY | O_CLOEXEC);
  char stored = 0;
  if (fd < 0 || pread(fd, &stored, 1, FindField(0, 'A')->offset) != 1) {
    throw std::runtime_error("cannot read the benchmark board");
  }
  close(fd);
  return stored == 'Y' ? 'N' : 'Y';
}

// Every forum's flag A through the field rules, the value flipped each
// time; with a history (as the list runs it) every write is kept there, the
// mass edit one change.
void MassEditFlag(benchmark::State& state, ChangeHistory* history) {
  MemoryTerminal terminal;
  Console console(terminal);
  LineEditor lineEditor(console);
  FileOperations files{DriveMap{}};
  ForumSession session(console, lineEditor, files, EditWork(), LargestForumCount);
  session.history = history;
  session.FieldDisplay = 0;
  bool yes = ChangingValue() == 'Y';
  for (auto _ : state) {
    const std::string_view value = yes ? "Y" : "N";
    const ChangeScope change(history, "1-65535", *FindField(0, 'A'), LargestForumCount);
    for (int32_t forum = 1; forum <= LargestForumCount; ++forum) {
      ApplyFieldChange(session, 'A', value, forum);
    }
    yes = !yes;
  }
  state.SetItemsProcessed(state.iterations() * LargestForumCount);
}

void BM_MassEditFlag(benchmark::State& state) { MassEditFlag(state, nullptr); }
BENCHMARK(BM_MassEditFlag)->Unit(benchmark::kMillisecond);

void BM_MassEditFlagWithHistory(benchmark::State& state) {
  ChangeHistory history;
  MassEditFlag(state, &history);
}
BENCHMARK(BM_MassEditFlagWithHistory)->Unit(benchmark::kMillisecond);

void BM_MassEditFlagBaseline(benchmark::State& state) {
  const int fd = open(EditCopy().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open failed");
  const int offset = FindField(0, 'A')->offset;
  char value = ChangingValue();
  for (auto _ : state) {
    const char written[2] = {value, '\0'};
    for (int32_t forum = 1; forum <= LargestForumCount; ++forum) {
      const off_t at = RecordOffset(forum) + offset;
      char stored = 0;
      if (pread(fd, &stored, 1, at) != 1) throw std::runtime_error("pread failed");
      if (stored != value && pwrite(fd, written, 2, at) != 2) throw std::runtime_error("pwrite");
    }
    value = value == 'Y' ? 'N' : 'Y';
  }
  close(fd);
  state.SetItemsProcessed(state.iterations() * LargestForumCount);
}
BENCHMARK(BM_MassEditFlagBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbis::bench
