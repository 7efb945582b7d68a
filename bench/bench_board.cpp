/*
 * Builds one benchmark forum file in a fresh temporary directory and hands out paths and working
 * copies inside it. The first call to BenchDirectory constructs the static board; BenchPath and
 * BenchWorkCopy both go through it, so the file is written before either uses the directory. The
 * board's destructor deletes the directory when the program exits.
 */
#include "bench_board.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/work_copy.h"
#include "record/forum_record.h"

namespace quorbis::bench {

namespace {

struct BenchBoard {
  std::string directory;

  BenchBoard() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorbis-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory = pattern;
    std::string record(RecordSize, '\0');
    // One buffer serves every record: the fields are given blank values once here, and the loop
    // below changes only the name.
    for (const ForumField& field : ForumFields) {
      if (field.kind == FieldKind::Flag) StoreFlag(record, field, 'N');
      if (IsTextKind(field.kind)) StoreText(record, field, "");
    }
    const ForumField& name = *FindFieldNamed("ForumName");
    std::ofstream out(directory + "/FORUM.DAT", std::ios::binary);
    for (int n = 1; n <= LargestForumCount; ++n) {
      StoreText(record, name, "Forum " + std::to_string(n));
      out.write(record.data(), RecordSize);
    }
    if (!out) throw std::runtime_error("cannot write the benchmark board");
  }
  ~BenchBoard() {
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

}  // namespace

const std::string& BenchDirectory() {
  static const BenchBoard board;
  return board.directory;
}

std::string BenchPath(const std::string& name) { return BenchDirectory() + "/" + name; }

WorkFile BenchWorkCopy(const std::string& name) {
  std::ifstream in(BenchPath("FORUM.DAT"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in) throw std::runtime_error("cannot read the benchmark board");
  return testing::WorkCopyHolding(BenchDirectory(), name, bytes, RecordSize);
}

}  // namespace quorbis::bench
