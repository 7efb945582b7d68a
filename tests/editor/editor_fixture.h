// A small board for the editor's tests: a working copy of a few records in a
// temporary directory that stands for drive C:, a session over an in-memory
// terminal, and helpers to look at rows and bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/board_fixture.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/memory_terminal.h"
#include "editor/forum_session.h"
#include "editor/item_table.h"
#include "record/encoding.h"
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

// Stand-ins for two extended keys in a key script (see EditorTest::Keys).
inline constexpr char RightKey = '\x10';
inline constexpr char DelKey = '\x7f';

class EditorTest : public ::testing::Test {
 protected:
  // `records` are the working copy's records; `forumCount` may exceed them.
  void MakeBoard(const std::vector<RecordBuilder>& records, int32_t forumCount) {
    session_.reset();
    workFile_.Close();
    std::string data;
    for (const RecordBuilder& record : records) data += record.bytes();
    original_ = data;
    WriteWholeFile(workPath_, data);
    workFile_ = WorkFile::Open(workPath_);
    session_ = std::make_unique<ForumSession>(console_, lineEditor_, files_, workFile_, forumCount);
  }
  void MakeBoard(int count) {
    std::vector<RecordBuilder> records;
    for (int n = 1; n <= count; ++n) records.emplace_back(n);
    MakeBoard(records, count);
  }

  void SetUp() override { SetShiftStates({}); }
  void TearDown() override { SetShiftStates({}); }

  // Appends keys: '\r' Enter, '\x1b' Esc, RightKey and DelKey the arrow and
  // the delete key, every other byte as typed.
  void Keys(std::string_view script) {
    for (char c : script) {
      if (c == RightKey) {
        terminal_.Press(PcKey::Extended(Scan::Right));
      } else if (c == DelKey) {
        terminal_.Press(PcKey::Extended(Scan::Del));
      } else {
        terminal_.Press(PcKey::Char(static_cast<uint8_t>(c)));
      }
    }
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

  // The row's text with trailing blanks removed.
  std::string Row(int row) const {
    std::string text = screen().RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // Each piece of text, from column 1 on, in its attribute (foreground on
  // black); the rest of the row blank.
  void ExpectRow(int row, const std::vector<std::pair<std::string, int>>& pieces) const {
    int column = 1;
    std::string text;
    for (const auto& [piece, colour] : pieces) {
      text += piece;
      for (char c : piece) {
        const Cell& cell = screen().At(row, column);
        EXPECT_EQ(int{cell.character}, int{static_cast<uint8_t>(c)}) << "row " << row << " col " << column;
        EXPECT_EQ(int{cell.attribute}, colour) << "row " << row << " col " << column << " in '"
                                          << piece << "'";
        ++column;
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(Row(row), text);
  }

  MemoryTerminal terminal_;
  Console console_{terminal_};
  LineEditor lineEditor_{console_, false};
  TempDir dir_;
  FileOperations files_{TestDrives(dir_)};
  std::string workPath_ = dir_ / "TMPFORUM.DAT";
  std::string original_;
  WorkFile workFile_;
  std::unique_ptr<ForumSession> session_;
};

// A test name made of the letters and digits of a case's description.
inline std::string CaseName(const char* what) {
  std::string name;
  for (const char* p = what; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

}  // namespace quorbis::testing
