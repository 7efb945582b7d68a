/*
 * Feeds typed keys to the forum list and checks two results: the pages it shows and the calls that
 * reach the editor. Each key string ends with Q and Enter so that the list returns. Tests that
 * loop over cases put a new terminal in place before making each board, because the recorded
 * screens would otherwise pile up from case to case, and those that expect edits also clear the
 * recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_fixture.h"

namespace quorbis::testing {
namespace {

using Pages = std::vector<std::vector<int32_t>>;

// Forum n's name field as the list last showed it.
std::string Name(int n) {
  // Names are compared at full width: "Forum 3" is 7 characters followed by 13 blanks.
  std::string name = "Forum " + std::to_string(n);
  name.resize(20, ' ');
  return name;
}

class SelectionTest : public BrowserTest {};

TEST_F(SelectionTest, PageMovesWrapAroundAtBothEnds) {
  struct Case {
    int forums;
    std::string keys;
    Pages pages;
  };
  const auto all = [](int n) { return Forums(1, n); };
  // Each command before Q adds one page. With 25 forums, three Enters pass 11-20 and 21-25 and
  // wrap to 1-10, then P wraps back to 21-25. With 20 forums P lands on 11-20, not on an empty
  // third page, and with 10 or fewer both moves show the single page again.
  const Case cases[] = {
      {25,
       "\r\r\rP\rP\rP\rQ\r",
       {all(10), Forums(11, 20), Forums(21, 25), all(10), Forums(21, 25), Forums(11, 20), all(10)}},
      {20, "P\rP\r\rQ\r", {all(10), Forums(11, 20), all(10), Forums(11, 20)}},
      {11, "P\r\r\rQ\r", {all(10), {11}, all(10), {11}}},
      {10, "P\r\rQ\r", {all(10), all(10), all(10)}},
      {1, "P\r\rQ\r", {{1}, {1}, {1}}},
      // Typed letters arrive upper-cased.
      {25, "p\rq\r", {all(10), Forums(21, 25)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.forums) + " forums, keys " + c.keys);
    terminal_ = RecordingTerminal();
    MakeBoard(c.forums);
    RunList(c.keys);
    EXPECT_EQ(PagesShown(), c.pages);
    EXPECT_TRUE(edits_.empty());
    EXPECT_EQ(terminal_.keysLeft(), 0u);
  }
}

TEST_F(SelectionTest, WordsAndNumbersNamingNoForumShowTheSamePageAgain) {
  // P5 and QUIT show that a page or quit letter counts only when it stands alone. 0.5 rounds to 0,
  // 26 is one past the board, and 1E400 is beyond the range of a double.
  for (const std::string command :
       {"X", "0", "QUIT", "P5", "0.5", "26", "-", "1E400", "99999999999"}) {
    SCOPED_TRACE(command);
    terminal_ = RecordingTerminal();
    edits_.clear();
    MakeBoard(25);
    // From the second page and from the short last page.
    RunList("\r" + command + "\r\r" + command + "\rQ\r");
    EXPECT_EQ(PagesShown(), (Pages{Forums(1, 10), Forums(11, 20), Forums(11, 20), Forums(21, 25),
                                   Forums(21, 25)}));
    EXPECT_TRUE(edits_.empty());
  }
}

TEST_F(SelectionTest, CommandsCallTheEditorWithTheChosenForums) {
  struct Case {
    std::string command;
    std::vector<EditCall> edits;
  };
  // A list or range makes a single call with forum 1 and no name. The text as typed goes along,
  // and the marks carry the actual choice.
  const auto mass = [](std::string selection, std::vector<int32_t> marked) {
    return std::vector<EditCall>{{1, "", std::move(selection), std::move(marked)}};
  };
  // Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4, yet 25.2 opens nothing
  // although it would round to 25. A list stops at its first empty item and drops numbers outside
  // the board. A range needs a start below its end and an end within the board: 20-30 is refused,
  // not clipped to 25. A start of 0 or A marks from forum 1.
  const Case cases[] = {
      {"3", {{3, Name(3), "", {}}}},
      {"25", {{25, "", "", {}}}},  // not listed yet: no name
      {"2.5", {{2, Name(2), "", {}}}},
      {"3.5", {{4, Name(4), "", {}}}},
      {"25.2", {}},
      {"5P", {{5, Name(5), "", {}}}},
      {"1,3,5", mass("1,3,5", {1, 3, 5})},
      {"1,,3", mass("1,,3", {1})},
      {",3", {}},
      {",", {}},
      {"1,99", mass("1,99", {1})},
      {"3,3", mass("3,3", {3})},
      {"0.5,2.5,3.5", mass("0.5,2.5,3.5", {2, 4})},
      {"3-7", mass("3-7", Forums(3, 7))},
      {"0-3", mass("0-3", Forums(1, 3))},
      {"A-3", mass("A-3", Forums(1, 3))},
      {"1-5-9", mass("1-5-9", Forums(1, 5))},
      {"1.4-2.5", mass("1.4-2.5", Forums(1, 2))},
      {"24-25", mass("24-25", Forums(24, 25))},
      {"7-3", {}},
      {"5-5", {}},
      {"-3", {}},
      {"3-", {}},
      {"20-30", {}},
      {"1-99999999999", {}},
      {"1-1E400", {}},
      {"99999999999-3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    terminal_ = RecordingTerminal();
    edits_.clear();
    MakeBoard(25);
    RunList(c.command + "\rQ\r");
    EXPECT_EQ(edits_, c.edits);
    // An edit, or a choice that names nothing, shows the same page again.
    EXPECT_EQ(PagesShown(), (Pages{Forums(1, 10), Forums(1, 10)}));
  }
}

TEST_F(SelectionTest, ACommandWithACommaAndADashIsTakenAsEnter) {
  MakeBoard(25);
  // Unlike a refused list such as ",3", which shows the same page again, this moves on to forums
  // 11-20.
  RunList("1,2-5\rQ\r");
  EXPECT_TRUE(edits_.empty());
  EXPECT_EQ(PagesShown(), (Pages{Forums(1, 10), Forums(11, 20)}));
}

TEST_F(SelectionTest, ListAndRangeCommandsClearTheMarksOfTheCommandBefore) {
  MakeBoard(25);
  // The single edit in between leaves the marks as they were.
  RunList("1,3\r7\r4-5\r,3\rQ\r");
  EXPECT_EQ(edits_, (std::vector<EditCall>{
                        {1, "", "1,3", {1, 3}}, {7, Name(7), "", {1, 3}}, {1, "", "4-5", {4, 5}}}));
  // The last command, ",3", opens nothing but still clears the marks of 4-5. The 26 entries are
  // index 0 and forums 1 to 25.
  EXPECT_EQ(session_->SelectionMarks, std::vector<int16_t>(26, 0));
}

TEST_F(SelectionTest, NamesAreThoseOfTheForumsListedSoFar) {
  MakeBoard(25);
  // The first 25 is typed while 11-20 is the last page listed, so its name is empty. The Enter
  // after it lists 21-25, and the same command then carries the name.
  RunList("\r15\r25\r\r25\rQ\r");
  EXPECT_EQ(edits_, (std::vector<EditCall>{
                        {15, Name(15), "", {}}, {25, "", "", {}}, {25, Name(25), "", {}}}));
}

TEST_F(SelectionTest, TabSwitchesTheDisplayAndDropsWhatWasTyped) {
  MakeBoard(25);
  RunList("\r12\t\t\t\t\t\t\tQ\r");
  EXPECT_TRUE(edits_.empty());
  EXPECT_EQ(session_->FieldDisplay, 1);  // seven TABs: 0..5, 0, 1
  const std::vector<Screen> pages = terminal_.CommandScreens();
  // The first page, the one after Enter and one for each of seven TABs make 9. The assertion ends
  // the test on a mismatch, which keeps pages[8] below within bounds.
  ASSERT_EQ(pages.size(), 9u);
  for (size_t i = 1; i < pages.size(); ++i) EXPECT_EQ(ForumsShown(pages[i]), Forums(11, 20));
  EXPECT_EQ(pages[8].RowText(5).substr(0, 23), " A-Days In Subscription");
}

TEST_F(SelectionTest, EscapeAndAFullFieldEndTheCommandLikeEnter) {
  MakeBoard(25);
  const std::string full = [] {
    std::string text;
    for (int i = 0; i < 35; ++i) text += "1,";
    return text;
  }();
  ASSERT_EQ(full.size(), 70u);
  // No Enter follows the full text: its 70th character ends the command, so the Q after it starts
  // a new one. Forum 1 is named 35 times but marked once.
  RunList("3\x1b" + full + "Q\r");
  EXPECT_EQ(edits_, (std::vector<EditCall>{{3, Name(3), "", {}}, {1, "", full, {1}}}));
}

TEST_F(SelectionTest, TheLargestBoardPagesAndEditsWithoutARecordForMostForums) {
  // One record in the working copy, 65535 forums configured: the rows past
  // the end of the file read as NUL bytes.
  MakeBoard({RecordBuilder(1)}, 65535);
  // P wraps from the first page to the last, which holds only five forums because 65535 is 6553
  // tens and 5. 65536 must be refused as out of range; kept in 16 bits it would become 0.
  RunList("P\r65535\r65536\rQ\r");
  EXPECT_EQ(edits_, (std::vector<EditCall>{{65535, std::string(20, '\0'), "", {}}}));
  EXPECT_EQ(PagesShown(), (Pages{Forums(1, 10), Forums(65531, 65535), Forums(65531, 65535),
                                 Forums(65531, 65535)}));
  EXPECT_EQ(terminal_.CommandScreens()[1].RowText(14).substr(0, 32),
            "  65535  " + std::string(20, '\0') + "...");
}

}  // namespace
}  // namespace quorbis::testing
