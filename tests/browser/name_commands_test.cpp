// The commands by name: /TEXT and / find a forum, *TEXT mass-edits every
// forum whose name holds TEXT, ? shows the help screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_fixture.h"
#include "browser/help_screen.h"
#include "support/text.h"

namespace quorbis::testing {
namespace {

// The fixed part is 20 characters, so a text of 69 gives a message of 89: one full row of 80 and 9
// cells of the next.
std::string NoneHolds(const std::string& text) { return "No Forum Name Holds " + text; }

// 25 forums, named "Forum n" but for these.
class NameCommandsTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    MakeNamedBoard();
  }

  // The names spread the matches over the pages of ten: SYSOP is in 2, 15 and 23, PASCAL in 5 and
  // 12, a dash in 3 and 23. Forum 4 has an empty name in place of its default. Changing a name
  // here changes the pages and marks the tests expect.
  void MakeNamedBoard() {
    const std::pair<int, std::string> names[] = {
        {1, "General Discussion"},    {2, "Sysop Announcements"},
        {3, "Sci-Fi, Fantasy"},       {4, ""},
        {5, "pascal corner"},         {12, "Pascal Users"},
        {15, "SYSOP Private"},        {23, "Co-Sysops"},
        {25, "ABCDEFGHIJKLMNOPQRST"},
    };
    std::vector<RecordBuilder> records;
    for (int n = 1; n <= 25; ++n) records.emplace_back(n);
    for (const auto& [n, name] : names) records[static_cast<size_t>(n - 1)].Text("ForumName", name);
    MakeBoard(records, 25);
  }

  // One entry for each wait at the command line, the first being the page before any command. {11,
  // 12} is the page starting at forum 11 with forum 12 highlighted; a third value is the message.
  std::vector<PageShown> Pages() const {
    std::vector<PageShown> pages;
    for (const Screen& screen : terminal_.CommandScreens()) pages.push_back(Summary(screen));
    return pages;
  }

  // The list with the real edit dialog in place of the spy.
  void RunListEditing(std::string_view keys) {
    // All keys are queued before the loop starts, so the script must also hold the answers to the
    // dialog and end with the Q that leaves the list.
    terminal_.Type(keys);
    ForumList list(session());
    list.ShowListHeader();
    list.RunPageLoop();
  }

  // The screens of the key waits whose row `row` starts with `text`.
  std::vector<Screen> ScreensWith(int row, std::string_view text) const {
    std::vector<Screen> found;
    for (const Screen& screen : terminal_.screens()) {
      if (screen.RowText(row).starts_with(text)) found.push_back(screen);
    }
    return found;
  }
};

// A typed search starts at the first forum of the page shown and may match it; / alone starts one
// past the forum last found. From page 11, FORUM gives 11 itself. With 2 found for SYSOP and page
// 21 on the screen, / goes to 15, not 23.
TEST_F(NameCommandsTest, FindShowsThePageOfTheFirstForumWhoseNameHoldsTheText) {
  const std::string long69(69, 'A');
  struct Case {
    std::string what;
    std::string keys;  // Q and Enter follow
    std::vector<PageShown> pages;
    int bells = 0;
  };
  const Case cases[] = {
      {"on this page, the name in lower case", "/pascal\r", {{1}, {1, 5}}},
      {"on a later page", "/USERS\r", {{1}, {11, 12}}},
      {"wrapping past the last forum", "\r\r/GENERAL\r", {{1}, {11}, {21}, {1, 1}}},
      {"the first forum of the page itself", "\r/FORUM\r", {{1}, {11}, {11, 11}}},
      {"a dash is no range", "/SCI-FI\r", {{1}, {1, 3}}},
      {"a comma is no list", "/FI,\r", {{1}, {1, 3}}},
      {"a dash alone", "\r\r/-\r", {{1}, {11}, {21}, {21, 23}}},
      {"a full-width name", "/ABCDEFGHIJKLMNOPQRST\r", {{1}, {21, 25}}},
      {"/ walks through every match",
       "/SYSOP\r/\r/\r/\r",
       {{1}, {1, 2}, {11, 15}, {21, 23}, {1, 2}}},
      {"/ goes on after the forum found, wherever the list went",
       "/SYSOP\r\r\r/\r",
       {{1}, {1, 2}, {11}, {21}, {11, 15}}},
      {"the highlight lasts until the next command", "/USERS\rX\r", {{1}, {11, 12}, {11}}},
      {"a single match is found again", "/GENERAL\r/\r", {{1}, {1, 1}, {1, 1}}},
      {"nothing found", "\r/NOSUCH\r\r", {{1}, {11}, {11, 0, NoneHolds("NOSUCH")}, {21}}, 1},
      {"/ repeats a search that found nothing",
       "/NOSUCH\r/\r",
       {{1}, {1, 0, NoneHolds("NOSUCH")}, {1, 0, NoneHolds("NOSUCH")}},
       2},
      {"/ with nothing searched before", "\r/\r", {{1}, {11}, {11}}},
      {"TAB drops the search typed", "/PASCAL\t", {{1}, {1}}},
      // The field fills at 70 characters and ends the command by itself; the
      // message runs on into row 24.
      {"69 characters", "/" + long69, {{1}, {1, 0, (NoneHolds(long69)).substr(0, 80)}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new terminal drops the screens and bells of the case before, which would otherwise be
    // counted again. The case with nothing searched before also needs a start where no earlier
    // search text is left.
    terminal_ = RecordingTerminal();
    MakeNamedBoard();
    RunList(c.keys + "Q\r");
    EXPECT_EQ(Pages(), c.pages);
    EXPECT_EQ(terminal_.bells(), c.bells);
    EXPECT_TRUE(edits_.empty());
    EXPECT_EQ(terminal_.keysLeft(), 0u);
  }
}

TEST_F(NameCommandsTest, TheMessageOfAFailedSearchWaitsUnderTheCommandLine) {
  // No Enter follows the text: the slash and 69 letters fill the field, which ends the command, so
  // the Q starts the next one.
  const std::string text = "/" + std::string(69, 'Z');
  RunList(text + "Q\r");
  // Screen 0 is the page before the search, screen 1 the wait after it.
  const Screen page = terminal_.CommandScreens().at(1);
  const std::string message = NoneHolds(std::string(69, 'Z'));
  EXPECT_EQ(page.RowText(23), message.substr(0, 80));
  EXPECT_EQ(std::string(TrimTrailingBlanks(page.RowText(24))), message.substr(80));
  EXPECT_EQ(page.RowText(25), std::string(80, ' '));
  ExpectAttributes(page, 23, {{80, 0x0D}});  // light magenta
  ExpectAttributes(page, 24, {{9, 0x0D}});
  // The command line is ready for the next command.
  EXPECT_EQ(page.row(), 22);
  EXPECT_EQ(page.column(), 2);
}

TEST_F(NameCommandsTest, MassEditByNameMarksEveryForumWhoseNameHoldsTheText) {
  // A match is expected to open one edit for the whole selection, not one per forum, and the
  // selection is in upper case even when typed as *pascal.
  const auto mass = [](std::string selection, std::vector<int32_t> marked) {
    return std::vector<EditCall>{{1, "", std::move(selection), std::move(marked)}};
  };
  // The sixteen forums that keep "Forum n": 25 less the nine renamed.
  std::vector<int32_t> forums;
  for (int32_t n : {6, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 19, 20, 21, 22, 24})
    forums.push_back(n);
  struct Case {
    std::string command;
    std::vector<EditCall> edits;
    std::string notice = {};
  };
  const Case cases[] = {
      {"*SYSOP", mass("*SYSOP", {2, 15, 23})},
      {"*pascal", mass("*PASCAL", {5, 12})},
      {"*-", mass("*-", {3, 23})},
      {"*FI,", mass("*FI,", {3})},
      {"*FORUM", mass("*FORUM", forums)},
      {"*ABCDEFGHIJKLMNOPQRST", mass("*ABCDEFGHIJKLMNOPQRST", {25})},
      {"*NOSUCH", {}, NoneHolds("NOSUCH")},
      {"*", {}},  // names nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    terminal_ = RecordingTerminal();
    // The recorded edits are kept outside the terminal, so a new terminal alone would leave those
    // of the case before in the comparison.
    edits_.clear();
    MakeNamedBoard();
    RunList(c.command + "\rQ\r");
    EXPECT_EQ(edits_, c.edits);
    // The list comes back to the page of forum 1 with nothing highlighted, even when the match is
    // on another page, as with forum 25. A bare * gives neither message nor bell.
    EXPECT_EQ(Pages(), (std::vector<PageShown>{{1}, {1, 0, c.notice}}));
    EXPECT_EQ(terminal_.bells(), c.notice.empty() ? 0 : 1);
  }
}

TEST_F(NameCommandsTest, AMassEditByNameThatMarksNothingStillClearsTheMarksBefore) {
  RunList("1,2\r*NOSUCH\rQ\r");
  EXPECT_EQ(edits_, (std::vector<EditCall>{{1, "", "1,2", {1, 2}}}));
  // The marks for 1 and 2 would still stand here if a new selection cleared them only after
  // finding a match.
  EXPECT_EQ(session_->SelectionMarks, std::vector<int16_t>(26, 0));
}

TEST_F(NameCommandsTest, AFlagMassEditByNameChangesExactlyTheMatchingForums) {
  // Each Enter ends one input: the selection, the field B, the value y, then Q.
  RunListEditing("*sysop\rb\ry\rQ\r");
  const std::string data = ReadWholeFile(workPath_);
  for (int n = 1; n <= 25; ++n) {
    const bool matching = n == 2 || n == 15 || n == 23;
    // Field B lies 116 bytes into a record, and 14 records come before that of forum 15, so its
    // byte is at 14 * RecordSize + 116.
    EXPECT_EQ(data.at(static_cast<size_t>(n - 1) * RecordSize + 116), matching ? 'Y' : 'N')
        << "forum " << n;
  }
  EXPECT_TRUE(session_->ChangedFlag);
  const std::vector<Screen> items = ScreensWith(23, "Enter Flag To Edit [A-P]");
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(std::string(TrimTrailingBlanks(items[0].RowText(21))), "Editing Forums : [*SYSOP]");
  const std::vector<Screen> values = ScreensWith(23, "Set Flag To");
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(std::string(TrimTrailingBlanks(values[0].RowText(21))),
            "Editing Forums : [*SYSOP] - Field B - Keep Uploads In Forum");
}

TEST_F(NameCommandsTest, HelpReturnsToThePageExactlyAsItWas) {
  struct Case {
    std::string what;
    std::string before;  // the keys up to the page the help is called from
    std::string help;    // the command and the key that leaves the help screen
  };
  const Case cases[] = {
      {"the first page", "", "?\rx"},
      {"a page with a forum found", "/USERS\r", "?\rx"},
      {"a page with a failed search's message", "\r/NOSUCH\r", "?\r\r"},
      {"a help command with more text", "\t", "?X\r\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    MakeNamedBoard();
    // After the help, one Enter moves a page on and Q ends the list, so the last three command
    // waits are the one before the help, the one after it and the next page.
    RunList(c.before + c.help + "\rQ\r");
    const std::vector<Screen> pages = terminal_.CommandScreens();
    // The size is unsigned, so taking 3 from a smaller one would wrap to a huge index.
    ASSERT_GE(pages.size(), 3u);
    const Screen& before = pages[pages.size() - 3];
    ExpectSameScreen(before, pages[pages.size() - 2]);
    EXPECT_EQ(ScreensWith(22, "Press [Any Key] To Continue").size(), 1u);
    // The help changed nothing the list goes on from: Enter goes on from there.
    EXPECT_EQ(Summary(pages.back()).first,
              ForumsShown(before).at(0) == 21 ? 1 : ForumsShown(before).at(0) + 10);
  }
}

TEST_F(NameCommandsTest, TheHelpScreenShowsTheCommandsTheKeysAndTheFiles) {
  // Fixed paths give rows 18 to 20 known contents. The last path is cut to 61 cells: three dots,
  // 40 of the 60 w's, 5 for the slash and the accented directory name, 13 for /TMPFORUM.DAT. The
  // accented letter takes two bytes here but one cell on the screen.
  session_->paths = {"/srv/bbs/C/ORV", "/srv/bbs/C/ORV/FORUM.DAT",
                     "/home/sysop/" + std::string(60, 'w') + "/Caf\xC3\xA9/TMPFORUM.DAT"};
  RunList("?\rxQ\r");
  const std::vector<Screen> help = ScreensWith(22, "Press [Any Key] To Continue");
  ASSERT_EQ(help.size(), 1u);
  const Screen& screen = help[0];
  const auto row = [&](int n) { return std::string(TrimTrailingBlanks(screen.RowText(n))); };
  EXPECT_NE(row(1).find("Quorbis v1.4"), std::string::npos);
  // The headings on a bar, the thirteen commands right under it, a blank
  // row above the files.
  EXPECT_EQ(row(3), Columns({{2, "Commands"}, {40, "Editing Keys"}}));
  EXPECT_EQ(
      row(4),
      Columns(
          {{2, "#"}, {10, "Edit that forum"}, {40, "Left, Ctrl-S"}, {59, "One character left"}}));
  EXPECT_EQ(row(10), Columns({{2, "Q"},
                              {10, "Quit (asks to save changes)"},
                              {40, "Backspace"},
                              {59, "Delete before cursor"}}));
  EXPECT_EQ(row(11), Columns({{2, "U"},
                              {10, "Undo the last change"},
                              {40, "Del, Ctrl-G"},
                              {59, "Delete at the cursor"}}));
  EXPECT_EQ(row(12), Columns({{2, "/TEXT"},
                              {10, "Find a name holding TEXT"},
                              {40, "Ctrl-T"},
                              {59, "Delete rest of word"}}));
  EXPECT_EQ(row(14), Columns({{2, "*TEXT"},
                              {10, "Edit the forums holding TEXT"},
                              {40, "Ins, Ctrl-V"},
                              {59, "Insert or overwrite"}}));
  EXPECT_EQ(
      row(15),
      Columns(
          {{2, "="}, {10, "Show the unsaved changes"}, {40, "Enter, Esc"}, {59, "End the input"}}));
  // The commands fill rows 4 to 16 but the keys end on row 15, so this row has no right-hand
  // column.
  EXPECT_EQ(row(16), Columns({{2, "?"}, {10, "This help"}}));
  EXPECT_EQ(row(17), "");
  EXPECT_EQ(row(18), " Board Directory : /srv/bbs/C/ORV");
  EXPECT_EQ(row(19), " Forum Data File : /srv/bbs/C/ORV/FORUM.DAT");
  // Cut at the front to the 61 cells left; the UTF-8 letter as its PC byte.
  EXPECT_EQ(row(20), " Working Copy    : ..." + std::string(40, 'w') + "/Caf\x82/TMPFORUM.DAT");
  EXPECT_EQ(row(21), "");
  // Headings black on light grey; keys yellow, texts light cyan; labels
  // light cyan, paths light green.
  const auto expectRun = [&](int onRow, int column, int count, uint8_t attribute) {
    for (int c = column; c < column + count; ++c) {
      EXPECT_EQ(screen.At(onRow, c).attribute, attribute) << "row " << onRow << " column " << c;
    }
  };
  expectRun(3, 1, 80, 0x70);
  // The counts are text lengths, 15 for "Edit that forum" and 12 for "Left, Ctrl-S", so new
  // wording needs new counts.
  expectRun(4, 2, 1, 0x0E);
  expectRun(4, 10, 15, 0x0B);
  expectRun(4, 40, 12, 0x0E);
  expectRun(4, 59, 18, 0x0B);
  expectRun(18, 2, 15, 0x0B);
  expectRun(18, 18, 1, 0x07);
  expectRun(18, 20, 14, 0x0A);
}

TEST(PathForScreenTest, NamesAHostPathByItsCleanAbsoluteForm) {
  const std::string cwd = std::filesystem::current_path().string();
  // Doubled and trailing slashes, . and .. all go, but the root keeps its only slash. In the last
  // case a root working directory already ends in a slash, so adding another would give //ORV.
  const std::pair<std::string, std::string> cases[] = {
      {"/srv/bbs/C/ORV/.", "/srv/bbs/C/ORV"},
      {"/srv/bbs/C/ORV/", "/srv/bbs/C/ORV"},
      {"/srv//bbs/./C/ORV", "/srv/bbs/C/ORV"},
      {"/srv/bbs/C/ORV/../ORV/TMPFORUM.DAT", "/srv/bbs/C/ORV/TMPFORUM.DAT"},
      {"/.", "/"},
      {"/", "/"},
      {".", cwd},
      {"./ORV", cwd == "/" ? "/ORV" : cwd + "/ORV"},
  };
  for (const auto& [path, shown] : cases) {
    EXPECT_EQ(PathForScreen(path, 200), shown) << path;
  }
}

TEST_F(NameCommandsTest, F1IsIgnoredOnTheCommandLine) {
  // Pressed before RunList types its keys, so F1 is the first key the command line reads.
  terminal_.Press(PcKey::Extended(Scan::F1));
  RunList("\rQ\r");
  // The key leaves the command line as it was; Enter then shows the next page.
  EXPECT_EQ(Pages(), (std::vector<PageShown>{{1}, {1}, {11}}));
  ExpectSameScreen(terminal_.screens()[0], terminal_.screens()[1]);
  EXPECT_TRUE(ScreensWith(22, "Press [Any Key] To Continue").empty());
}

}  // namespace
}  // namespace quorbis::testing
