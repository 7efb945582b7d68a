// A temporary board for whole runs of the program: the program's own
// directory <root>/prog, and drive C: at <root>/C holding the board
// directory ORV with VIVEDI.CNF and a lower-case forum.dat; a run adds the
// working copy TMPFORUM.DAT and the board's lock file there.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/board_fixture.h"
#include "common/recording_terminal.h"
#include "console/keyboard.h"
#include "startup/program.h"
#include "support/board_lock.h"

namespace quorbis::testing {

struct FileStamp {
  std::string bytes;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

inline FileStamp Stamp(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {ReadWholeFile(path), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

inline std::set<std::string> Listing(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetShiftStates({});
    std::filesystem::create_directories(programDir_);
    std::filesystem::create_directories(boardDir_);
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", 3));
    WriteWholeFile(forumData_, MakeForumData(3));
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
    original_ = Stamp(forumData_);
  }
  void TearDown() override { SetShiftStates({}); }

  void WriteConfig(const std::string& bytes) { WriteWholeFile(boardDir_ + "/VIVEDI.CNF", bytes); }

  // One whole run over the typed keys; the terminal keeps what it showed.
  int Run(const std::vector<std::string>& arguments, std::string_view keys,
          const std::string& programPath = "") {
    terminal_.Type(keys);
    Program program(terminal_, programPath.empty() ? programDir_ + "/quorbis" : programPath,
                    arguments, DriveMap{});
    return program.Run();
  }
  int Run(std::string_view keys) { return Run({boardDir_}, keys); }

  // True when no run holds the board's lock.
  bool BoardUnlocked() const { return BoardLock::Take(boardDir_).held(); }

  // A row of the screen as last shown, trailing blanks removed.
  std::string Shown(int row) const {
    std::string text = terminal_.shown().RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // Rows first..last as one text (a long message wraps), trailing blanks removed.
  std::string ShownFrom(int first, int last) const {
    std::string text;
    for (int row = first; row <= last; ++row) text += terminal_.shown().RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  TempDir root_;
  std::string programDir_ = root_ / "prog";
  std::string boardDir_ = root_ / "C/ORV";
  std::string forumData_ = boardDir_ + "/forum.dat";
  std::string workCopy_ = boardDir_ + "/TMPFORUM.DAT";
  // The board directory after a run that made its working copy.
  const std::set<std::string> boardFiles_ = {".quorbis.lock", "TMPFORUM.DAT", "VIVEDI.CNF",
                                             "forum.dat"};
  FileStamp original_;
  RecordingTerminal terminal_;
};

}  // namespace quorbis::testing
