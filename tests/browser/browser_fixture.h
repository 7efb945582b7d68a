// The list's tests: the shared board and session, and the forum list with a
// spy in place of the edit dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "browser/forum_list.h"
#include "common/session_fixture.h"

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

class BrowserTest : public SessionTest {
 protected:
  // Runs the list from its first page over the typed keys; they must end
  // with Q and Enter (or the script runs out and the test fails).
  void RunList(std::string_view keys) {
    terminal_.Type(keys);
    ForumList list(session(), [this](ForumSession& session, int32_t number, std::string_view name,
                                     std::string_view selection) {
      EditCall call{number, std::string(name), std::string(selection), {}};
      for (size_t n = 1; n < session.SelectionMarks.size(); ++n) {
        if (session.SelectionMarks[n] != 0) call.marked.push_back(static_cast<int32_t>(n));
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
