// A temporary board for whole runs of the program: the program's own
// directory <root>/prog, and drive C: at <root>/C holding the board
// directory ORV with VIVEDI.CNF and a lower-case forum.dat; a run adds the
// working copy TMPFORUM.DAT and the board's lock file there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/board_fixture.h"
#include "common/recording_terminal.h"
#include "console/keyboard.h"
#include "startup/program.h"
#include "support/board_lock.h"
#include "support/file_status.h"

namespace quorbis::testing {

// The keys of one edit, forum 3's KeepUploadsInForum flag (item B of the
// first display) set to Y; the same edit saved, and the key wait of the
// save's Y.
inline const std::string EditThird = "3\rb\ry\r";
inline const std::string SaveKeys = EditThird + "Q\rY\r";
inline constexpr size_t AtTheSaveQuestion = 8;

// Forum data `bytes` with that edit made.
inline std::string Edited(std::string bytes) {
  bytes.replace(static_cast<size_t>(RecordOffset(3) + 116), 2, std::string("Y\0", 2));
  return bytes;
}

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

// What a run in a child process showed and gave.
struct ChildRun {
  bool ended = false;             // false: it hung and was killed
  int status = -1;                // Run's, or 128 + the signal that ended it
  std::vector<std::string> rows;  // 1..25 as last shown, trailing blanks removed; [0] empty
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(programDir_);
    std::filesystem::create_directories(boardDir_);
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", 3));
    WriteWholeFile(forumData_, MakeForumData(3));
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
    original_ = Stamp(forumData_);
  }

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

  // A run of a copy of the program kept in the board directory, as on DOS:
  // its working copy lies there whichever rule places it.
  int RunInBoard(std::string_view keys) { return Run({boardDir_}, keys, boardDir_ + "/quorbis"); }

  // A file of root's outside the board, which no run may ever write.
  std::string PrivateFile() {
    std::filesystem::create_directories(root_ / "private");
    WriteWholeFile(root_ / "private/secret", PrivateContent);
    return root_ / "private/secret";
  }
  static constexpr std::string_view PrivateContent = "root's private file";

  // One whole run in a child process, which is killed when it has not ended
  // within `seconds` (a run that would wait for ever must not hold up the test).
  ChildRun RunInChild(const std::vector<std::string>& arguments, std::string_view keys,
                      const std::string& programPath = "", int seconds = 10) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
      ::close(report[0]);
      std::string shown = "x";  // a run that threw: no screen
      int status = -1;
      try {
        try {
          status = Run(arguments, keys, programPath);
        } catch (const SignalExit& exit) {
          status = 128 + exit.signal;
        }
        shown.clear();
        for (int row = 1; row <= Screen::Rows; ++row) shown += terminal_.shown().RowText(row);
      } catch (...) {
      }
      if (::write(report[1], &status, sizeof status) != sizeof status ||
          ::write(report[1], shown.data(), shown.size()) != static_cast<ssize_t>(shown.size())) {
        _exit(2);
      }
      _exit(0);  // never back into the test in the forked process
    }
    ::close(report[1]);
    ChildRun run;
    std::string bytes;
    for (;;) {
      pollfd ready{report[0], POLLIN, 0};
      if (::poll(&ready, 1, seconds * 1000) <= 0) {
        ::kill(child, SIGKILL);
        break;
      }
      char buffer[4096];
      const ssize_t got = ::read(report[0], buffer, sizeof buffer);
      if (got <= 0) {
        run.ended = true;
        break;
      }
      bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    if (!run.ended || bytes.size() < sizeof run.status) {
      run.ended = false;
      return run;
    }
    std::memcpy(&run.status, bytes.data(), sizeof run.status);
    bytes.erase(0, sizeof run.status);
    run.rows.emplace_back();
    for (size_t start = 0; start + Screen::Columns <= bytes.size(); start += Screen::Columns) {
      std::string row = bytes.substr(start, Screen::Columns);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      run.rows.push_back(row);
    }
    return run;
  }

  // boardFiles_ and the first `backups` numbered backups a save keeps of
  // forum.dat; RemoveBackups takes them away again between the cases of a test.
  std::set<std::string> BoardFiles(int backups) const {
    std::set<std::string> files = boardFiles_;
    for (int n = 1; n <= backups; ++n) files.insert("forum.b0" + std::to_string(n));
    return files;
  }
  // The first copy of the edits that a save that does not happen keeps.
  std::string KeptCopy() const { return boardDir_ + "/TMPFORUM.SAV"; }
  void RemoveKeptCopies() const {
    std::filesystem::remove(KeptCopy());
    for (int n = 1; n <= 99; ++n) {
      std::filesystem::remove(boardDir_ + (n < 10 ? "/TMPFORUM.S0" : "/TMPFORUM.S") +
                              std::to_string(n));
    }
  }
  void RemoveBackups() const {
    for (int n = 1; n <= 9; ++n)
      std::filesystem::remove(boardDir_ + "/forum.b0" + std::to_string(n));
  }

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
