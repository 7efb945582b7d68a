/*
 * Runs the forum list over a small board, pressing TAB through its six displays, and compares the
 * captured pages with the expected text and colours. The fixture does the run while setting up, so
 * its tests only read the stored pages, indexed by display number. The three forums cover filled
 * fields, a full-width name with default values, and a record that reads as NULs. A separate test
 * calls the header drawing directly to check the centring for more forum counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_fixture.h"
#include "browser/forum_row.h"
#include "browser/list_header.h"

namespace quorbis::testing {
namespace {

// RowText gives the full 80 columns, so expected text is filled up with blanks to match. Text
// longer than a row would be cut here.
std::string Padded(std::string text) {
  text.resize(Screen::Columns, ' ');
  return text;
}

// A forum past the end of the working copy shows NULs, not blanks, in its name, flag and text
// cells, so the expected rows need real NUL characters.
const std::string Nuls(size_t n) { return std::string(n, '\0'); }

// Forum 1 with a value in every listed field, forum 2 with a full-width
// name, forum 3 past the end of the working copy.
class ListScreenTest : public BrowserTest {
 protected:
  // The integers include values that do not fit one byte (512, 260), a negative one, and 1000,
  // which is too wide for its 3-cell column and shows as 000.
  void SetUp() override {
    BrowserTest::SetUp();
    RecordBuilder first(1);
    first.Flag("KeepUploadsPrivate", 'Y').Flag("AutoReJoin", 'Y').Flag("NetForum", 'Y');
    first.Flag("CarbonCopies", '?').Flag("DelExpMembers", 'Y').Flag("MainBoardFiles", 'Y');
    first.Integer("DaysInSubscription", 365).Integer("LevelToJoin", 512);
    first.Integer("LevelPublicUploads", 260).Integer("LevelPrivateUploads", -1);
    first.Integer("LevelReadPrivateMail", 1000).Integer("LevelReadComments", 5);
    first.Integer("MaxMessageLines", 800);
    first.Integer("AdditionalTime", 10).Integer("NumberOfBulletins", 99);
    first.Integer("NumberOfDirectories", 3).Integer("AdditionalSecurity", 0);
    first.Integer("ExtendTimeFactor", 9).Integer("ForumSysopLevel", 100);
    first.Integer("AssistantSysopLevel", 90);
    first.Text("ForumDirPath", "C:\\ORV\\MSGS").Text("QuoteCharacter", ">");
    first.Text("GenDirPath", "C:\\ORV\\GEN").Text("MessageFileName", "GENERAL");
    first.Text("UploadDirPath", "C:\\ORV\\UP").Text("SubscriptionDate", "12/31/99");
    RecordBuilder second(2);
    second.Text("ForumName", "ABCDEFGHIJKLMNOPQRST");
    // Two records under a count of 3 leave forum 3 listed but without data.
    MakeBoard({first, second}, 3);
    // TAB acts at once, without Enter. Five of them after the first page give six pages, and Q
    // with Enter then ends the list.
    RunList("\t\t\t\t\tQ\r");
    pages_ = terminal_.CommandScreens();
    ASSERT_EQ(pages_.size(), 6u);
  }

  // The page of display d is at index d, 0 to 5. The size check in SetUp must hold before a test
  // may index it.
  std::vector<Screen> pages_;
};

TEST_F(ListScreenTest, RowsTwoToTwentyOfEveryDisplay) {
  const std::string count = std::string(29, ' ') + "Configured Forums : 3";
  const std::string number1 = "      1  Forum 1................";
  const std::string number2 = "      2  ABCDEFGHIJKLMNOPQRST...";
  const std::string number3 = "      3  " + Nuls(20) + "...";
  const std::string status =
      " Use TAB Key To Change Field Display     * Unchangeable - Not Being Used By ORV ";
  // Sixteen flags of one cell with two blanks between them, as in the rows of Y and N, but with a
  // NUL in place of the letter.
  const std::string nulFlags = [] {
    std::string flags;
    for (int k = 0; k < 16; ++k) flags += (k > 0 ? "  " : "") + Nuls(1);
    return flags;
  }();
  // Seven integers, each right-aligned in 3 cells with 2 blanks between. It serves forum 2, whose
  // integers were left unset, and forum 3, whose NUL bytes read as 0.
  const std::string zeros = "  0    0    0    0    0    0    0";
  struct Display {
    std::vector<std::string> legend;  // rows 5-8
    std::string header;               // row 9
    std::string row1, row2, row3;     // rows 10-12
  };
  const Display displays[6] = {
      {{" A-Keep U/L Private  E-All Mail Private  I-Show News If New  M-Allow Msg Kill   ",
        " B-Keep U/L In Forum F-All Mail Public   J-Carbon Copies     N-Public Forum     ",
        " C-Auto Re-Join      G-Net Forum         K-Validate Msgs TO: O-Del Exp Members* ",
        " D-Allow Handles     H-Comments To Main  L-Allow ESC Codes   P-Main Board Files "},
       " Number  Forum Name             A  B  C  D  E  F  G  H  I  J  K  L  M  N  O* P  ",
       number1 + "Y  N  Y  N  N  N  Y  N  N  ?  N  N  N  N  Y  Y",
       number2 + "N  N  N  N  N  N  N  N  N  N  N  N  N  N  N  N",
       number3 + nulFlags},
      {{" A-Days In Subscription*    D-Level For Private U/L   G-Maximum Msg Lines       ",
        " B-Level To Join If Public  E-Level To Read Pvt Mail",
        " C-Level For Public U/L     F-Level To Read Comments", ""},
       " Number  Forum Name               A*   B    C    D    E    F    G               ",
       number1 + "365  512  260   -1  000    5  800",
       number2 + zeros,
       number3 + zeros},
      {{" A-Additional Time          D-Additional Security     G-Assistant Sysop Level   ",
        " B-Number Of Bulletins      E-Extend Time By Factor ",
        " C-Number Of Directories    F-Forum Sysop Level     ", ""},
       " Number  Forum Name               A    B    C    D    E    F    G               ",
       number1 + " 10   99    3    0    9  100   90",
       number2 + zeros,
       number3 + zeros},
      {{" A-Forum Directory Path", " B-Message Quote Character", "", ""},
       " Number  Forum Name             Forum Directory Path            Quote Character ",
       number1 + "C:\\ORV\\MSGS                     >  ",
       number2 + std::string(35, ' '),
       number3 + Nuls(30) + "  " + Nuls(3)},
      {{" A-Gen Directory Path", " B-Messsage File Name", "", ""},
       " Number  Forum Name             Gen Directory Path              Msg File Name   ",
       number1 + "C:\\ORV\\GEN                      GENERAL ",
       number2 + std::string(40, ' '),
       number3 + Nuls(30) + "  " + Nuls(8)},
      {{" A-Upload Directory Path", " B-Subscription Date", "", ""},
       " Number  Forum Name             Upload Directory Path           Sub Date        ",
       number1 + "C:\\ORV\\UP                       12/31/99",
       number2 + std::string(40, ' '),
       number3 + Nuls(30) + "  " + Nuls(8)},
  };
  for (int d = 0; d < 6; ++d) {
    SCOPED_TRACE("display " + std::to_string(d));
    const Screen& screen = pages_[static_cast<size_t>(d)];
    const Display& display = displays[d];
    std::vector<std::string> expected = {"", count, ""};
    // The entries stand for consecutive rows from row 2: three for rows 2-4, four legend rows,
    // then the header and three forum rows, which ends at row 12.
    expected.insert(expected.end(), display.legend.begin(), display.legend.end());
    expected.insert(expected.end(), {display.header, display.row1, display.row2, display.row3});
    // Filling up to 18 entries reaches row 19, so the status line added next falls on row 20. Row
    // r is therefore at index r - 2.
    expected.resize(18);  // rows 13-19 empty under the short page
    expected.push_back(status);
    for (int row = 2; row <= 20; ++row) {
      EXPECT_EQ(screen.RowText(row), Padded(expected[static_cast<size_t>(row - 2)]))
          << "row " << row;
    }
  }
}

TEST_F(ListScreenTest, ColoursOfTheTitleHeaderLegendRowsAndStatusLine) {
  const Screen& flags = pages_[0];
  // The high digit of an attribute is the background and the low digit the text colour: 0x4F is
  // white on red. The loop below checks the background alone across the whole title bar, whatever
  // the text colour.
  ExpectAttributes(flags, 1, {{25, 0x4F}, {1, 0x47}});
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(flags.At(1, column).attribute >> 4, 4) << "title bar column " << column;
  }
  // The first run covers the 29 centring blanks and the 17 letters of the label, 46 cells; then
  // come the colon with its blanks and the one-digit count.
  ExpectAttributes(flags, 3, {{46, 0x0F}, {3, 0x07}, {1, 0x0C}});
  // Letter light red, dash light grey, description light cyan, asterisk
  // yellow, all on blue.
  const std::vector<Span> entry18 = {{1, 0x1C}, {1, 0x17}, {18, 0x1B}};
  // The first entry has one more cell than the others because the leading blank takes the letter's
  // colour. The widths 21, 20, 20 and 19 fill the 80 columns.
  std::vector<Span> row5 = {{2, 0x1C}, {1, 0x17}, {18, 0x1B}};
  row5.insert(row5.end(), entry18.begin(), entry18.end());
  row5.insert(row5.end(), entry18.begin(), entry18.end());
  row5.insert(row5.end(), {{1, 0x1C}, {1, 0x17}, {17, 0x1B}});
  ExpectAttributes(flags, 5, row5);
  // Entry O ends in an asterisk, so its description is only 15 cells long and the asterisk and the
  // blank after it are yellow.
  ExpectAttributes(flags, 7,
                   {{2, 0x1C},
                    {1, 0x17},
                    {18, 0x1B},
                    {1, 0x1C},
                    {1, 0x17},
                    {18, 0x1B},
                    {1, 0x1C},
                    {1, 0x17},
                    {18, 0x1B},
                    {1, 0x1C},
                    {1, 0x17},
                    {15, 0x1B},
                    {2, 0x1E}});
  // The single yellow cell is column 76, the asterisk after the O, which itself stands at 33 + 3 *
  // 14 = 75.
  ExpectAttributes(flags, 9, {{32, 0x70}, {43, 0x74}, {1, 0x7E}, {4, 0x74}});
  // The yellow runs are the word TAB and the asterisk together with the five blanks before it.
  ExpectAttributes(flags, 20, {{5, 0x6F}, {3, 0x6E}, {28, 0x6F}, {6, 0x6E}, {38, 0x6F}});

  const Screen& levels = pages_[1];
  // The yellow run of 5 is the asterisk after entry A with the four blanks that follow it. The
  // last 7 cells are blanks up to the edge of the screen.
  ExpectAttributes(levels, 5,
                   {{2, 0x1C},
                    {1, 0x17},
                    {20, 0x1B},
                    {5, 0x1E},
                    {1, 0x1C},
                    {1, 0x17},
                    {24, 0x1B},
                    {1, 0x1C},
                    {1, 0x17},
                    {17, 0x1B},
                    {7, 0x1B}});
  // A legend row without entries is still coloured over its full width.
  ExpectAttributes(levels, 8, {{80, 0x1B}});
  ExpectAttributes(levels, 9, {{32, 0x70}, {3, 0x74}, {1, 0x7E}, {44, 0x74}});
}

TEST_F(ListScreenTest, ForumRowColoursMarkTheUnchangeableColumnsBlue) {
  // The name keeps its own colour for the 7 letters of "Forum 1" only; the 16 dots after it are
  // grey, which makes up the 23 cells of the name column.
  ExpectAttributes(pages_[0], 10, {{9, 0x0F}, {7, 0x0A}, {16, 0x07}});
  for (int k = 0; k < 16; ++k) {
    // Flag 14 is item O, DelExpMembers, which the header marks with an asterisk.
    EXPECT_EQ(int{pages_[0].At(10, 33 + 3 * k).attribute}, k == 14 ? 0x01 : 0x0B) << "flag " << k;
  }
  for (int d = 1; d <= 2; ++d) {
    for (int k = 0; k < 7; ++k) {
      // In display 1 only the first column, DaysInSubscription, is unchangeable; display 2 has no
      // such column.
      const int expected = d == 1 && k == 0 ? 0x01 : 0x0B;
      for (int column = 33 + 5 * k; column <= 35 + 5 * k; ++column) {
        EXPECT_EQ(int{pages_[static_cast<size_t>(d)].At(10, column).attribute}, expected)
            << "display " << d << " column " << column;
      }
    }
  }
  for (int d = 3; d <= 5; ++d) {
    // Columns 33 and 62 are the two ends of the 30-cell path, and 65 and 67 lie in the field after
    // it. Blank cells that fill up a value must have its colour too.
    for (int column : {33, 62, 65, 67}) {
      EXPECT_EQ(int{pages_[static_cast<size_t>(d)].At(10, column).attribute}, 0x0B)
          << "display " << d << " column " << column;
    }
  }
}

}  // namespace
}  // namespace quorbis::testing

namespace quorbis::testing {
namespace {

TEST(ListHeader, CountLineIsCentredWithTheRemainderDropped) {
  // With 3 forums the line is 21 characters long: (80 - 21) / 2 leaves 29 blanks, the half being
  // dropped. With 65535 it is 25 long, which leaves 27.
  const std::pair<int32_t, int> cases[] = {{3, 29}, {25, 29}, {100, 28}, {999, 28}, {65535, 27}};
  for (const auto& [count, blanks] : cases) {
    Screen screen;
    ShowListHeader(screen, 0, count);
    const std::string expected = std::string(static_cast<size_t>(blanks), ' ') +
                                 "Configured Forums : " + std::to_string(count);
    EXPECT_EQ(screen.RowText(3), Padded(expected)) << count;
    // The cursor must end where the first forum row is drawn.
    EXPECT_EQ(screen.row(), 10);
    EXPECT_EQ(screen.column(), 1);
  }
}

}  // namespace
}  // namespace quorbis::testing
