// U takes back the run's last change, = reviews the changes not yet saved:
// key scripts over the real edit dialog, with the working copy's bytes and
// the screens they must give.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "browser/browser_fixture.h"
#include "record/forum_record.h"
#include "support/text.h"

namespace quorbis::testing {
namespace {

constexpr int KeepInForum = 116;  // item B of the flags
constexpr int LevelToJoin = 164;  // item B of the levels

const std::string Yes("Y\0", 2);
const std::string No("N\0", 2);

std::string PathBytes(std::string_view path) {
  std::string bytes(path);
  bytes.resize(30, ' ');
  return bytes + '\0';
}

std::string Trimmed(const Screen& screen, int row) {
  return std::string(TrimTrailingBlanks(screen.RowText(row)));
}

const std::string ReviewHeader =
    Columns({{2, "Number"}, {10, "Forum Name"}, {33, "Item"}, {59, "Before -> Now"}});

// The review's count line, centred as the list's forum count.
std::string CountLine(int count) {
  const std::string text = "Unsaved Changes : " + std::to_string(count);
  return std::string((80 - text.size()) / 2, ' ') + text;
}

// A change's first row: number, name and dots, item, and the values of a
// field that is no path.
std::string ChangeRow(int32_t forum, std::string item, std::string values = "") {
  const std::string name = "Forum " + std::to_string(forum);
  const std::string row =
      Columns({{8 - static_cast<int>(std::to_string(forum).size()), std::to_string(forum)},
               {10, name + std::string(23 - name.size(), '.')},
               {33, std::move(item)},
               {59, std::move(values)}});
  return std::string(TrimTrailingBlanks(row));
}

// A path's second row: its 30 cells before and now.
std::string PathRow(std::string_view before, std::string_view now) {
  std::string row =
      std::string(9, ' ') + PathBytes(before).substr(0, 30) + " -> " + PathBytes(now).substr(0, 30);
  return std::string(TrimTrailingBlanks(row));
}

// Rows 6 to 21 of a review screen, trailing blanks removed, the empty ones
// at the end dropped.
std::vector<std::string> ReviewRows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 6; row <= 21; ++row) rows.push_back(Trimmed(screen, row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// 25 forums named "Forum n" (forum 2's A already Y), the list run over the
// real edit dialog.
class UndoReviewTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    MakeTheBoard();
  }

  void MakeTheBoard(int records = 25, int32_t forumCount = 25) {
    terminal_ = RecordingTerminal();
    std::vector<RecordBuilder> built;
    for (int n = 1; n <= records; ++n) {
      built.emplace_back(n);
      if (n == 2) built.back().Flag("KeepUploadsPrivate", 'Y');
    }
    MakeBoard(built, forumCount);
  }

  void RunListEditing(std::string_view keys) {
    terminal_.Type(keys);
    ForumList list(session());
    list.ShowListHeader();
    list.RunPageLoop();
  }

  std::vector<PageShown> Pages() const {
    std::vector<PageShown> pages;
    for (const Screen& screen : terminal_.CommandScreens()) pages.push_back(Summary(screen));
    return pages;
  }

  // The screens of the key waits that showed the review.
  std::vector<Screen> ReviewScreens() const {
    std::vector<Screen> found;
    for (const Screen& screen : terminal_.screens()) {
      if (Trimmed(screen, 5) == ReviewHeader) found.push_back(screen);
    }
    return found;
  }

  // The original bytes, made `size` long (NULs past the end), with each
  // (forum, offset, bytes) put in.
  std::string With(const std::vector<std::tuple<int32_t, int, std::string>>& changes,
                   size_t size = 0) const {
    std::string bytes = original();
    if (size != 0) bytes.resize(size, '\0');
    for (const auto& [forum, offset, value] : changes) {
      bytes.replace(static_cast<size_t>(RecordOffset(forum) + offset), value.size(), value);
    }
    return bytes;
  }
};

TEST_F(UndoReviewTest, UndoTakesBackTheLastChangeAndShowsItsFirstForum) {
  struct Case {
    std::string what;
    std::string keys;                                         // Q and Enter follow
    std::vector<std::tuple<int32_t, int, std::string>> left;  // what stays changed
    PageShown last;                                           // the page after the undo
    bool changed;                                             // ChangedFlag at the end
  };
  const Case cases[] = {
      {"a single edit", "3\rb\ry\rU\r", {}, {1, 3, "Undone: Forum 3, B-Keep U/L In Forum"}, false},
      {"typed in lower case",
       "3\rb\ry\ru\r",
       {},
       {1, 3, "Undone: Forum 3, B-Keep U/L In Forum"},
       false},
      {"a mass edit, from another page",
       "1-20\ra\ry\r\r\rU\r",
       {},
       {1, 1, "Undone: Forums 1-20, A-Keep U/L Private"},
       false},
      {"a mass edit whose first forum held the value already",
       "2-14\ra\ry\rU\r",
       {},
       {1, 3, "Undone: Forums 2-14, A-Keep U/L Private"},
       false},
      {"a list",
       "5,17,9\rb\ry\rU\r",
       {},
       {1, 5, "Undone: Forums 5,17,9, B-Keep U/L In Forum"},
       false},
      {"only the last of two",
       "3\rb\ry\r15\rb\ry\rU\r",
       {{3, KeepInForum, Yes}},
       {11, 15, "Undone: Forum 15, B-Keep U/L In Forum"},
       true},
      {"a level, shown on the page of its forum",
       "\t\r14\rb\r12\r\rU\r",
       {},
       {11, 14, "Undone: Forum 14, B-Level To Join If Public"},
       false},
      {"a path",
       "\t\t\t7\ra\rc:\\orv\\msgs\rU\r",
       {},
       {1, 7, "Undone: Forum 7, A-Forum Directory Path"},
       false},
      {"a value typed again is no change to take back",
       "3\rb\ry\r3\rb\ry\rU\r",
       {},
       {1, 3, "Undone: Forum 3, B-Keep U/L In Forum"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTheBoard();
    RunListEditing(c.keys + "Q\r");
    EXPECT_EQ(Bytes(), With(c.left));
    EXPECT_EQ(Pages().back(), c.last);
    EXPECT_EQ(session_->ChangedFlag, c.changed);
    EXPECT_EQ(terminal_.bells(), 0);
    EXPECT_EQ(terminal_.keysLeft(), 0u);
    // The page drawn after the undo shows the values read back, as the
    // first page did before any edit (in the display it shows now).
    const std::vector<Screen> pages = terminal_.CommandScreens();
    if (c.left.empty() && c.last.first == 1 && session_->FieldDisplay == 0) {
      for (int row = 10; row <= 19; ++row) {
        EXPECT_EQ(pages.back().RowText(row), pages.front().RowText(row)) << "row " << row;
      }
    }
  }
}

TEST_F(UndoReviewTest, UndoGoesBackChangeByChangeToTheStartOfTheRun) {
  const std::string edits = "3\rb\ry\r1-4\rb\rn\r\t\r12\rb\r50\r";
  // The working copy after each number of undos, the page and line shown.
  struct Step {
    std::vector<std::tuple<int32_t, int, std::string>> left;
    PageShown page;
    bool changed;
    int bells;
  };
  const std::string fifty("\x32\0", 2);
  const Step steps[] = {
      {{{3, KeepInForum, No}, {12, LevelToJoin, fifty}}, {11}, true, 0},
      {{{3, KeepInForum, No}}, {11, 12, "Undone: Forum 12, B-Level To Join If Public"}, true, 0},
      {{{3, KeepInForum, Yes}}, {1, 3, "Undone: Forums 1-4, B-Keep U/L In Forum"}, true, 0},
      {{}, {1, 3, "Undone: Forum 3, B-Keep U/L In Forum"}, false, 0},
      {{}, {1, 0, "Nothing Left To Undo"}, false, 1},
      {{}, {1, 0, "Nothing Left To Undo"}, false, 2},
  };
  for (size_t undos = 0; undos < std::size(steps); ++undos) {
    SCOPED_TRACE(std::to_string(undos) + " undos");
    MakeTheBoard();
    std::string keys = edits;
    for (size_t k = 0; k < undos; ++k) keys += "U\r";
    RunListEditing(keys + "Q\r");
    const Step& step = steps[undos];
    EXPECT_EQ(Bytes(), With(step.left));
    EXPECT_EQ(Pages().back(), step.page);
    EXPECT_EQ(session_->ChangedFlag, step.changed);
    EXPECT_EQ(terminal_.bells(), step.bells);
  }
}

TEST_F(UndoReviewTest, UndoWithNothingToTakeBackBeepsAndSaysSo) {
  struct Case {
    std::string what;
    std::string keys;
    std::vector<PageShown> pages;
    int bells;
  };
  const Case cases[] = {
      {"at the start", "U\r", {{1}, {1, 0, "Nothing Left To Undo"}}, 1},
      {"on a later page", "\rU\r", {{1}, {11}, {11, 0, "Nothing Left To Undo"}}, 1},
      {"after an edit that changed nothing",
       "3\rb\rn\rU\r",
       {{1}, {1}, {1, 0, "Nothing Left To Undo"}},
       1},
      // Only U alone: anything more is no command, as before.
      {"U with more", "U3\rUU\r", {{1}, {1}, {1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTheBoard();
    RunListEditing(c.keys + "Q\r");
    EXPECT_EQ(Pages(), c.pages);
    EXPECT_EQ(terminal_.bells(), c.bells);
    EXPECT_EQ(Bytes(), original());
    EXPECT_FALSE(session_->ChangedFlag);
  }
}

TEST_F(UndoReviewTest, UndoOfAnEditPastTheEndCutsTheWorkingCopyBack) {
  // Two records of a board that counts five: forums 3 to 5 lie past the
  // end. (The test's working copy grows to the end of what is written; the
  // program's own grows to whole records.)
  const auto records = [](int count) { return static_cast<size_t>(count) * RecordSize; };
  const auto endOfField = [](int32_t forum) {
    return static_cast<size_t>(RecordOffset(forum) + KeepInForum + 2);
  };
  struct Case {
    std::string what;
    std::string keys;
    size_t size;  // of the working copy at the end
    std::vector<std::tuple<int32_t, int, std::string>> left;
    PageShown last;
  };
  const Case cases[] = {
      {"edited past the end", "4\rb\ry\r", endOfField(4), {{4, KeepInForum, Yes}}, {1}},
      {"one edit taken back",
       "4\rb\ry\rU\r",
       records(2),
       {},
       {1, 4, "Undone: Forum 4, B-Keep U/L In Forum"}},
      {"a mass edit over the end taken back",
       "1-5\rb\ry\rU\r",
       records(2),
       {},
       {1, 1, "Undone: Forums 1-5, B-Keep U/L In Forum"}},
      {"the second of two that each made it longer",
       "3\rb\ry\r5\rb\ry\rU\r",
       endOfField(3),
       {{3, KeepInForum, Yes}},
       {1, 5, "Undone: Forum 5, B-Keep U/L In Forum"}},
      {"both",
       "3\rb\ry\r5\rb\ry\rU\rU\r",
       records(2),
       {},
       {1, 3, "Undone: Forum 3, B-Keep U/L In Forum"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTheBoard(2, 5);
    RunListEditing(c.keys + "Q\r");
    EXPECT_EQ(Bytes(), With(c.left, c.size));
    EXPECT_EQ(workFile_.size(), static_cast<int64_t>(c.size));
    EXPECT_EQ(Pages().back(), c.last);
  }
}

TEST_F(UndoReviewTest, TheReviewWithNothingChangedSaysSoUnderTheCommandLine) {
  struct Case {
    std::string what;
    std::string keys;
    bool changed;  // ChangedFlag: the save question would come
  };
  const Case cases[] = {
      {"at the start", "=\r", false},
      {"after an edit that changed nothing", "3\rb\rn\r=\r", false},
      {"after a change taken back by U", "3\rb\ry\rU\r=\r", false},
      {"after a change taken back by hand", "3\rb\ry\r3\rb\rn\r=\r", true},
      {"after a mass edit taken back by hand", "1-20\rb\ry\r1-20\rb\rn\r=\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTheBoard();
    RunListEditing(c.keys + "Q\r");
    EXPECT_EQ(Pages().back(), (PageShown{1, 0, "No Unsaved Changes"}));
    EXPECT_TRUE(ReviewScreens().empty());
    EXPECT_EQ(terminal_.bells(), 0);
    EXPECT_EQ(session_->ChangedFlag, c.changed);
    EXPECT_EQ(terminal_.keysLeft(), 0u);
  }
}

TEST_F(UndoReviewTest, TheReviewShowsOneLinePerChangedFieldAndReturnsToThePageAsItWas) {
  // Called from page 11, forum 11 highlighted by a search.
  RunListEditing("3\rb\ry\r\r/RUM\r=\rxQ\r");
  const std::vector<Screen> reviews = ReviewScreens();
  ASSERT_EQ(reviews.size(), 1u);
  const Screen& review = reviews[0];
  EXPECT_NE(Trimmed(review, 1).find("Quorbis v1.4"), std::string::npos);
  EXPECT_EQ(Trimmed(review, 2), "");
  EXPECT_EQ(Trimmed(review, 3), CountLine(1));
  EXPECT_EQ(Trimmed(review, 4), "");
  EXPECT_EQ(Trimmed(review, 5), ReviewHeader);
  EXPECT_EQ(Trimmed(review, 6), ChangeRow(3, "B-Keep U/L In Forum", "N -> Y"));
  for (int row = 7; row <= 25; ++row) {
    EXPECT_EQ(Trimmed(review, row), row == 22 ? "Press [Any Key] To Continue" : "") << row;
  }
  // The count as row 3 of the list; the header on light grey as row 9; the
  // number and name as in the list, the item as in the legend, the values
  // light cyan.
  ExpectAttributes(review, 3, {{30, 0x0F}, {15, 0x0F}, {3, 0x07}, {1, 0x0C}});
  ExpectAttributes(review, 5, {{32, 0x70}, {48, 0x74}});
  ExpectAttributes(review, 6, {{9, 0x0F}, {7, 0x0A}, {16, 0x07}, {1, 0x0C}, {1, 0x07}, {17, 0x0B}});
  for (int column = 59; column <= 64; ++column) {
    EXPECT_EQ(int{review.At(6, column).attribute}, column >= 60 && column <= 63 ? 0x07 : 0x0B)
        << column;
  }

  const std::vector<PageShown> pages = Pages();
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[3], (PageShown{11, 11}));
  const std::vector<Screen> shown = terminal_.CommandScreens();
  ExpectSameScreen(shown[3], shown[4]);
  EXPECT_EQ(terminal_.keysLeft(), 0u);
}

TEST_F(UndoReviewTest, TheReviewListsEveryFieldThatDiffersFromTheStartInForumOrder) {
  struct Case {
    std::string what;
    std::string keys;  // before =
    int count;         // of the changes
    std::vector<std::string> rows;
  };
  const std::string inForum = "B-Keep U/L In Forum";
  const Case cases[] = {
      {"a forum not yet listed, its name from the working copy",
       "25\rb\ry\r",
       1,
       {ChangeRow(25, inForum, "N -> Y")}},
      {"two fields of one forum and a mass edit, in forum order",
       "5\rb\ry\r1-3\ra\ry\r\t12\rg\r800\r5\rc\r7\r",
       5,
       {ChangeRow(1, "A-Keep U/L Private", "N -> Y"), ChangeRow(3, "A-Keep U/L Private", "N -> Y"),
        ChangeRow(5, inForum, "N -> Y"), ChangeRow(5, "C-Level For Public U/L", "  0 ->   7"),
        ChangeRow(12, "G-Maximum Msg Lines", "  0 -> 800")}},
      {"a field changed three times shows its first value and its last",
       "3\rb\ry\r3\rb\rn\r3\rb\ry\r",
       1,
       {ChangeRow(3, inForum, "N -> Y")}},
      {"a mass edit, one forum of it taken back by hand",
       "1-3\rb\ry\r2\rb\rn\r",
       2,
       {ChangeRow(1, inForum, "N -> Y"), ChangeRow(3, inForum, "N -> Y")}},
      {"one change taken back by hand, another by U",
       "3\rb\ry\r5\rb\ry\r3\rb\rn\r7\rb\ry\rU\r",
       1,
       {ChangeRow(5, inForum, "N -> Y")}},
      {"a path: its values on the row below",
       "\t\t\t7\ra\rc:\\orv\\msgs\r\t8\rb\rgen\r",
       2,
       {ChangeRow(7, "A-Forum Directory Path"), PathRow("", "C:\\ORV\\MSGS"),
        ChangeRow(8, "B-Messsage File Name", "         -> GEN     ")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTheBoard();
    RunListEditing(c.keys + "=\rxQ\r");
    const std::vector<Screen> reviews = ReviewScreens();
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(Trimmed(reviews[0], 3), CountLine(c.count));
    EXPECT_EQ(ReviewRows(reviews[0]), c.rows);
    EXPECT_EQ(Trimmed(reviews[0], 22), "Press [Any Key] To Continue");
  }
}

TEST_F(UndoReviewTest, ChangesOverSeveralPagesArePagedWithEnterAndP) {
  // Fourteen flags fill rows 6-19; forum 15's path needs two rows and goes
  // to the next page with forum 16's.
  RunListEditing(
      "1-14\rb\ry\r\t\t\t15\ra\rc:\\orv\\msgs\r\r16\ra\rc:\\orv\\files\r"
      "=\r\r\rPxQ\r");
  std::vector<std::string> first;
  for (int32_t forum = 1; forum <= 14; ++forum) {
    first.push_back(ChangeRow(forum, "B-Keep U/L In Forum", "N -> Y"));
  }
  const std::vector<std::string> second = {
      ChangeRow(15, "A-Forum Directory Path"), PathRow("", "C:\\ORV\\MSGS"),
      ChangeRow(16, "A-Forum Directory Path"), PathRow("", "C:\\ORV\\FILES")};
  const std::string prompt = " - [Enter] = Next Pg [P]rev Pg [Any Other Key] = Back To List";

  const std::vector<Screen> reviews = ReviewScreens();
  ASSERT_EQ(reviews.size(), 4u);  // page 1, Enter: 2, Enter: 1 again, P: 2
  const std::vector<std::string>* pages[] = {&first, &second, &first, &second};
  for (size_t k = 0; k < reviews.size(); ++k) {
    SCOPED_TRACE("review screen " + std::to_string(k));
    EXPECT_EQ(Trimmed(reviews[k], 3), CountLine(16));
    EXPECT_EQ(ReviewRows(reviews[k]), *pages[k]);
    EXPECT_EQ(Trimmed(reviews[k], 22), "Page " + std::to_string(k % 2 + 1) + " Of 2" + prompt);
  }
  // Back on the page the review was called from, exactly as it was.
  const std::vector<Screen> shown = terminal_.CommandScreens();
  ASSERT_GE(shown.size(), 2u);
  ExpectSameScreen(shown[shown.size() - 2], shown.back());
  EXPECT_EQ(Summary(shown.back()).first, 11);
  EXPECT_EQ(terminal_.keysLeft(), 0u);
}

}  // namespace
}  // namespace quorbis::testing
