// The editor's tests: the shared board and session, keys typed into the
// dialog, and helpers to look at rows.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/session_fixture.h"
#include "editor/item_table.h"
#include "record/encoding.h"

namespace quorbis::testing {

// Stand-ins for two extended keys in a key script (see EditorTest::Keys).
inline constexpr char RightKey = '\x10';
inline constexpr char DelKey = '\x7f';

class EditorTest : public SessionTest {
 protected:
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
        EXPECT_EQ(int{cell.character}, int{static_cast<uint8_t>(c)})
            << "row " << row << " col " << column;
        EXPECT_EQ(int{cell.attribute}, colour)
            << "row " << row << " col " << column << " in '" << piece << "'";
        ++column;
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(Row(row), text);
  }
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
