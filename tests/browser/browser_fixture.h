// The list's tests: the shared board and session, and the forum list with a
// spy in place of the edit dialog.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/forum_list.h"
#include "common/session_fixture.h"
#include "support/text.h"

namespace quorbis::testing {

// One call of the edit dialog as the spy saw it.
struct EditCall {
  int32_t number;
  std::string name;
  std::string selection;
  std::vector<int32_t> marked;  // forums whose mark was set at the call
  bool operator==(const EditCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const EditCall& call) {
  out << "{" << call.number << ", '" << call.name << "', '" << call.selection << "', [";
  for (int32_t n : call.marked) out << n << " ";
  return out << "]}";
}

// A run of cells of one attribute.
struct Span {
  int count;
  int attribute;
};

inline void ExpectAttributes(const Screen& screen, int row, const std::vector<Span>& spans) {
  int column = 1;
  for (const Span& span : spans) {
    for (int i = 0; i < span.count; ++i, ++column) {
      EXPECT_EQ(int{screen.At(row, column).attribute}, span.attribute)
          << "row " << row << " column " << column;
    }
  }
}

// The forum numbers in rows 10-19 of a list screen.
inline std::vector<int32_t> ForumsShown(const Screen& screen) {
  std::vector<int32_t> forums;
  for (int row = 10; row <= 19; ++row) {
    const std::string number = screen.RowText(row).substr(1, 6);
    if (number.find_first_not_of(' ') == std::string::npos) continue;
    forums.push_back(std::stoi(number));
  }
  return forums;
}

// Forums first..last.
inline std::vector<int32_t> Forums(int32_t first, int32_t last) {
  std::vector<int32_t> forums;
  for (int32_t n = first; n <= last; ++n) forums.push_back(n);
  return forums;
}

inline constexpr uint8_t Highlight = 0x30;   // black on cyan
inline constexpr uint8_t NumberLook = 0x0F;  // white on black

// One page as the command line waited under it: its first forum, the forum
// whose number is highlighted (0: none) and row 23.
struct PageShown {
  int32_t first;
  int32_t highlighted = 0;
  std::string notice = {};
  bool operator==(const PageShown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PageShown& page) {
  return out << "{" << page.first << ", " << page.highlighted << ", '" << page.notice << "'}";
}

inline PageShown Summary(const Screen& screen) {
  PageShown page{ForumsShown(screen).at(0)};
  for (int row = 10; row < 10 + static_cast<int>(ForumsShown(screen).size()); ++row) {
    const uint8_t look = screen.At(row, 2).attribute;
    for (int column = 2; column <= 7; ++column) {
      EXPECT_EQ(screen.At(row, column).attribute, look) << "row " << row << " column " << column;
    }
    if (look == Highlight) {
      EXPECT_EQ(page.highlighted, 0) << "a second highlight on row " << row;
      page.highlighted = std::stoi(screen.RowText(row).substr(1, 6));
    } else {
      EXPECT_EQ(look, NumberLook) << "row " << row;
    }
  }
  page.notice = std::string(TrimTrailingBlanks(screen.RowText(23)));
  return page;
}

// Every cell, the cursor and its shape.
inline void ExpectSameScreen(const Screen& a, const Screen& b) {
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      EXPECT_EQ(a.At(row, column), b.At(row, column)) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(a.row(), b.row());
  EXPECT_EQ(a.column(), b.column());
  EXPECT_EQ(a.cursorShape(), b.cursorShape());
}

// A row of texts each starting at its column, blanks between.
inline std::string Columns(std::vector<std::pair<int, std::string>> texts) {
  std::string row;
  for (const auto& [column, text] : texts) {
    row.resize(static_cast<size_t>(column - 1), ' ');
    row += text;
  }
  return row;
}

class BrowserTest : public SessionTest {
 protected:
  // Runs the list from its first page over the typed keys; they must end
  // with Q and Enter (or the script runs out and the test fails).
  void RunList(std::string_view keys) {
    terminal_.Type(keys);
    ForumList list(session(), [this](ForumSession& session, int32_t number, std::string_view name,
                                     std::string_view selection) {
      EditCall call{number, std::string(name), std::string(selection), {}};
      for (int32_t n = 1; n <= session.ForumCount; ++n) {
        if (session.IsMarked(n)) call.marked.push_back(n);
      }
      edits_.push_back(call);
    });
    list.ShowListHeader();
    list.RunPageLoop();
  }

  // The forums of each page shown, in order.
  std::vector<std::vector<int32_t>> PagesShown() const {
    std::vector<std::vector<int32_t>> pages;
    for (const Screen& screen : terminal_.CommandScreens()) pages.push_back(ForumsShown(screen));
    return pages;
  }

  std::vector<EditCall> edits_;
};

}  // namespace quorbis::testing
