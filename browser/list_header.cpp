/*
 * Draws the rows that frame a page of the list: title, count, legend, column headings and status
 * line. Rows are printed one after another as coloured pieces, so their order and their line ends
 * decide where each lands. Two tables indexed by the field display supply the legend and the
 * headings, and the legend also answers lookups of an item's description. The title bar clears the
 * screen and therefore has to come before anything else.
 */
#include "browser/list_header.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_palette.h"
#include "support/text.h"

namespace quorbis {

namespace {

// One piece of a legend row: an entry (letter text, "-", description), or,
// with an empty letter, a text in yellow (the asterisk of an unchangeable
// field).
struct LegendPart {
  // The first entry of a row carries a leading blank as margin, as in " A", so the item's letter
  // is the last character, not the first.
  std::string_view letter;
  std::string_view text;
};
using LegendRow = std::vector<LegendPart>;

// The outer index is the field display, the inner one the legend row. Displays with fewer entries
// keep empty rows, which are drawn as blue blanks, so the header has the same height for each
// display and the pages below do not shift.
const std::array<std::array<LegendRow, 4>, 6>& Legends() {
  // clang-format off
  static const std::array<std::array<LegendRow, 4>, 6> legends{{
      {{
          {{" A", "Keep U/L Private  "}, {"E", "All Mail Private  "},
           {"I", "Show News If New  "}, {"M", "Allow Msg Kill   "}},
          {{" B", "Keep U/L In Forum "}, {"F", "All Mail Public   "},
           {"J", "Carbon Copies     "}, {"N", "Public Forum     "}},
          {{" C", "Auto Re-Join      "}, {"G", "Net Forum         "},
           {"K", "Validate Msgs TO: "}, {"O", "Del Exp Members"}, {"", "* "}},
          {{" D", "Allow Handles     "}, {"H", "Comments To Main  "},
           {"L", "Allow ESC Codes   "}, {"P", "Main Board Files "}},
      }},
      {{
          {{" A", "Days In Subscription"}, {"", "*    "}, {"D", "Level For Private U/L   "},
           {"G", "Maximum Msg Lines"}},
          {{" B", "Level To Join If Public  "}, {"E", "Level To Read Pvt Mail"}},
          {{" C", "Level For Public U/L     "}, {"F", "Level To Read Comments"}},
          {},
      }},
      {{
          {{" A", "Additional Time          "}, {"D", "Additional Security     "},
           {"G", "Assistant Sysop Level"}},
          {{" B", "Number Of Bulletins      "}, {"E", "Extend Time By Factor "}},
          {{" C", "Number Of Directories    "}, {"F", "Forum Sysop Level     "}},
          {},
      }},
      {{{{" A", "Forum Directory Path"}}, {{" B", "Message Quote Character"}}, {}, {}}},
      {{{{" A", "Gen Directory Path"}}, {{" B", "Messsage File Name"}}, {}, {}}},
      {{{{" A", "Upload Directory Path"}}, {{" B", "Subscription Date"}}, {}, {}}},
  }};
  // clang-format on
  return legends;
}

// The part of the column header row after " Number  Forum Name ": red
// pieces, with the asterisk of an unchangeable column in yellow.
struct HeaderPart {
  std::string_view text;
  int foreground;
};

// Nothing pads this row, so each display's pieces must add up to 48 cells, which with the 32
// before them make 80. In the first display that is 43 + 1 + 4; the asterisk takes the place of a
// blank, so that P still stands three cells after O.
const std::array<std::vector<HeaderPart>, 6>& ColumnHeaders() {
  // clang-format off
  static const std::array<std::vector<HeaderPart>, 6> headers{{
      {{"A  B  C  D  E  F  G  H  I  J  K  L  M  N  O", Red}, {"*", Yellow}, {" P  ", Red}},
      {{"  A", Red}, {"*", Yellow}, {"   B    C    D    E    F    G               ", Red}},
      {{"  A    B    C    D    E    F    G               ", Red}},
      {{"Forum Directory Path            Quote Character ", Red}},
      {{"Gen Directory Path              Msg File Name   ", Red}},
      {{"Upload Directory Path           Sub Date        ", Red}},
  }};
  // clang-format on
  return headers;
}

void DrawLegendRow(Screen& screen, const LegendRow& row) {
  int used = 0;
  for (const LegendPart& part : row) {
    if (part.letter.empty()) {
      screen.SetColour(Yellow, Blue);
      screen.Print(part.text);
    } else {
      screen.SetColour(LightRed, Blue);
      screen.Print(part.letter);
      screen.SetColour(LightGrey, Blue);
      screen.Print("-");
      screen.SetColour(LightCyan, Blue);
      screen.Print(part.text);
      // The dash, which neither text's length includes: " A", "-" and "Forum Directory Path" use 2
      // + 1 + 20 = 23 cells.
      used += 1;
    }
    used += static_cast<int>(part.letter.size() + part.text.size());
  }
  // The rest of the row in blanks, so that the legend is one blue block.
  screen.SetColour(LightCyan, Blue);
  // The test also keeps a row wider than the screen from turning a negative difference into a huge
  // string length.
  if (used < Screen::Columns) screen.Print(std::string(Screen::Columns - used, ' '));
  screen.LineEnd();
}

}  // namespace

void ShowTitleBar(Screen& screen) {
  constexpr std::string_view Product = "Quorbis v1.4 ";
  constexpr std::string_view FirstCredit = " Forum Definition Editor ";
  constexpr std::string_view SecondCredit = " For ORV Sysops ";
  // Adds up what is printed below: 12 blanks, texts of 13, 25 and 16 cells and two dashes, 68 in
  // all. The blanks and dashes are counted by hand, so a change to them must be made here too, or
  // the closing fill misses the end of the row.
  constexpr int Used =
      static_cast<int>(12 + Product.size() + 1 + FirstCredit.size() + 1 + SecondCredit.size());
  static_assert(Used <= Screen::Columns, "the title bar is one row");
  screen.SetColour(LightGrey, Black);
  screen.ClearScreen();
  screen.SetColour(White, Red);
  screen.Print(std::string(12, ' '));
  screen.Print(Product);
  screen.SetColour(LightGrey, Red);
  screen.Print("-");
  screen.SetColour(LightGreen, Red);
  screen.Print(FirstCredit);
  screen.SetColour(LightGrey, Red);
  screen.Print("-");
  screen.SetColour(Yellow, Red);
  screen.Print(SecondCredit);
  screen.Print(std::string(Screen::Columns - Used, ' '));
  screen.LineEnd();
  // Text printed after this without a colour of its own would be black on black.
  screen.SetColour(Black, Black);
}

void ShowCountLine(Screen& screen, std::string_view label, int32_t count) {
  const std::string number = std::to_string(count);
  // The 3 is the " : " between label and number. "Configured Forums" with 25 takes 17 + 3 + 2 = 22
  // cells, which on 80 columns leaves 29 blanks in front; a line too long to centre starts at the
  // cursor.
  const int length = static_cast<int>(label.size() + 3 + number.size());
  screen.SetColour(White, Black);
  screen.Print(std::string(static_cast<size_t>(std::max(Screen::Columns - length, 0) / 2), ' '));
  screen.Print(label);
  screen.SetColour(LightGrey, Black);
  screen.Print(" : ");
  screen.SetColour(LightRed, Black);
  screen.Print(number);
  screen.LineEnd();
}

std::string_view LegendDescription(int fieldDisplay, char item) {
  // An unknown display gives the empty text here, whereas ShowListHeader throws std::out_of_range
  // from at().
  if (fieldDisplay < 0 || fieldDisplay >= static_cast<int>(Legends().size())) return {};
  for (const LegendRow& row : Legends().at(static_cast<size_t>(fieldDisplay))) {
    for (const LegendPart& part : row) {
      // The asterisk parts have no letter and must be ruled out first, since back() on an empty
      // view is undefined.
      if (!part.letter.empty() && part.letter.back() == item) {
        return TrimTrailingBlanks(part.text);
      }
    }
  }
  return {};
}

// Title, blank, count and blank take rows 1-4, the legend rows 5-8 and the headings row 9. The
// last line end leaves the cursor on row 10, where the page's first forum is printed.
void ShowListHeader(Screen& screen, int fieldDisplay, int32_t forumCount) {
  ShowTitleBar(screen);
  screen.LineEnd();
  ShowCountLine(screen, "Configured Forums", forumCount);
  screen.LineEnd();

  for (const LegendRow& row : Legends().at(static_cast<size_t>(fieldDisplay))) {
    DrawLegendRow(screen, row);
  }

  screen.SetColour(Black, LightGrey);
  screen.Print(" Number  Forum Name             ");
  for (const HeaderPart& part : ColumnHeaders().at(static_cast<size_t>(fieldDisplay))) {
    screen.SetColour(part.foreground, LightGrey);
    screen.Print(part.text);
  }
  screen.LineEnd();
}

void ShowStatusLine(Screen& screen) {
  // Placed by number, because a last page with fewer than ten forums leaves the cursor higher up.
  screen.Locate(20, 1);
  screen.SetColour(White, Brown);
  screen.Print(" Use ");
  screen.SetColour(Yellow, Brown);
  screen.Print("TAB");
  screen.SetColour(White, Brown);
  screen.Print(" Key To Change Field Display");
  screen.SetColour(Yellow, Brown);
  screen.Print("     *");
  screen.SetColour(White, Brown);
  screen.Print(" Unchangeable - Not Being Used By ORV ");
  screen.LineEnd();
}

}  // namespace quorbis
