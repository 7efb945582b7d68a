// The board of the list's and the editor's tests: a working copy of a few
// records in a temporary directory that stands for drive C:, and a session
// over a recording in-memory terminal.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/board_fixture.h"
#include "common/recording_terminal.h"
#include "common/work_copy.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "editor/forum_session.h"
#include "record/forum_record.h"
#include "support/file_ops.h"
#include "support/work_file.h"

namespace quorbis::testing {

// Directories the path fields can name: C:\ORV\MSGS and C:\ORV\FILES exist
// (stored in lower case, as on a host), nothing else does. The board runs on
// drive C:.
inline DriveMap TestDrives(const TempDir& dir) {
  std::filesystem::create_directories(dir / "orv/msgs");
  std::filesystem::create_directories(dir / "orv/files");
  DriveMap drives;
  drives.SetRoot('C', dir.path());
  drives.SetBoardDrive('C');
  return drives;
}

class SessionTest : public ::testing::Test {
 protected:
  // `records` are the working copy's records; `forumCount` may exceed them.
  void MakeBoard(const std::vector<RecordBuilder>& records, int32_t forumCount) {
    session_.reset();
    workFile_.Close();
    std::string data;
    for (const RecordBuilder& record : records) data += record.bytes();
    original_ = data;
    // Records of one byte: a write past the end extends the file only as
    // far as the write goes, which the tests of such writes look at.
    workFile_ = WorkCopyHolding(dir_.path(), "TMPFORUM.DAT", data, 1);
    session_ = std::make_unique<ForumSession>(console_, lineEditor_, files_, workFile_, forumCount);
  }
  void MakeBoard(int count) {
    std::vector<RecordBuilder> records;
    for (int n = 1; n <= count; ++n) records.emplace_back(n);
    MakeBoard(records, count);
  }

  ForumSession& session() { return *session_; }
  const Screen& screen() const { return console_.screen(); }

  // The working copy as it is now (the session's file stays open).
  std::string Bytes() const { return ReadWholeFile(workPath_); }
  const std::string& original() const { return original_; }

  // The original bytes with `bytes` put at byte `offset` of record `forum`.
  std::string OriginalWith(int32_t forum, int offset, std::string_view bytes) const {
    std::string expected = original_;
    expected.replace(static_cast<size_t>(RecordOffset(forum) + offset), bytes.size(), bytes);
    return expected;
  }

  RecordingTerminal terminal_;
  Console console_{terminal_};
  LineEditor lineEditor_{console_};
  TempDir dir_;
  FileOperations files_{TestDrives(dir_)};
  std::string workPath_ = dir_ / "TMPFORUM.DAT";
  std::string original_;
  WorkFile workFile_;
  std::unique_ptr<ForumSession> session_;
};

}  // namespace quorbis::testing
