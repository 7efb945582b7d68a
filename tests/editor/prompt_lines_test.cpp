/*
 * Checks the text, colours and cursor that the prompt functions leave on the screen, and how many
 * keys they take. A console draws on a memory terminal, whose key queue is filled beforehand and
 * whose counters tell how often the program waited. Colours are read back from the screen cells as
 * one letter per character, so an expected row of colours lines up with its text. Waiting tests
 * must queue their keys before the call, because an empty queue throws.
 */
#include "editor/prompt_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memory_terminal.h"

namespace quorbis {
namespace {

// One letter per colour on black, so a row's colours read like its text:
// Y yellow, R light red, C light cyan, g light grey, G light green,
// M light magenta, W white; '?' anything else.
char ColourLetter(uint8_t attribute) {
  switch (attribute) {
    case 14: return 'Y';
    case 12: return 'R';
    case 11: return 'C';
    case 7: return 'g';
    case 10: return 'G';
    case 13: return 'M';
    case 15: return 'W';
    default: return '?';
  }
}

// Reads cells rightwards from column and does not wrap, so column + count - 1 must stay within the
// row.
std::string Colours(const Screen& screen, int row, int column, size_t count) {
  std::string letters;
  for (size_t i = 0; i < count; ++i) {
    letters.push_back(ColourLetter(screen.At(row, column + static_cast<int>(i)).attribute));
  }
  return letters;
}

// The terminal is declared before the console that refers to it, because members are constructed
// in this order and destroyed in reverse.
class PromptLinesTest : public ::testing::Test {
 protected:
  MemoryTerminal terminal_;
  Console console_{terminal_};
};

struct PromptCase {
  const char* text;
  PromptScheme scheme;
  const char* colours;  // one letter per character of the text
  char after;           // the colour in force after the call
};

TEST_F(PromptLinesTest, ColoursEveryCharacterOfThePrograms) {
  // Brackets and the separators between them take the prompt's colour and the keys take red. In
  // the green "go [Q]uit", "go " is green, "[" yellow, "Q" red and "]uit" yellow: green ends at
  // the first bracket. Cyan returns for brackets, so "[1,5]" reads CRCRC. A colon is grey before
  // the first bracket if more text follows, but "x :" stays cyan to its end.
  const PromptCase cases[] = {
      {"Save New FORUM.DAT? [Y/N], [Enter] = No : ", PromptScheme::Yellow,
       "YYYYYYYYYYYYYYYYYYYYYRYRYYYYRRRRRYYYYYYYYY", 'Y'},
      {"Enter Flag To Edit [A-P], [Enter] = Abort : ", PromptScheme::Yellow,
       "YYYYYYYYYYYYYYYYYYYYRYRYYYYRRRRRYYYYYYYYYYYY", 'Y'},
      {"Press [Any Key] To Continue ", PromptScheme::Yellow, "YYYYYYYRRRRRRRYYYYYYYYYYYYYY", 'Y'},
      {"Editing Forums : [1,5]", PromptScheme::Cyan, "CCCCCCCCCCCCCCCgYCRCRC", 'C'},
      {" Enter Forum Number(s) [#] or [#,#] or [#-#] [P]rev Pg [Q]uit [Enter] = Next Pg",
       PromptScheme::Yellow,
       "YYYYYYYYYYYYYYYYYYYYYYYYRYYYYYYRYRYYYYYYRYRYYYRYYYYYYYYYRYYYYYYRRRRRYYYYYYYYYYY", 'Y'},
      {"Editing Forums : [3-7]", PromptScheme::Cyan, "CCCCCCCCCCCCCCCgYCRCRC", 'C'},
      // A value prompt with a colon inside: grey, then yellow.
      {"Enter Date: [MM-DD-YY] : ", PromptScheme::Yellow, "YYYYYYYYYYgYYRRYRRYRRYYYY", 'Y'},
      // A text that starts with a separator opens a key colour.
      {", [Enter] = Abort : ", PromptScheme::Yellow, "YRYRRRRRYYYYYYYYYYYY", 'Y'},
      {"go [Q]uit", PromptScheme::Green, "GGGYRYYYY", 'Y'},
      {"a[b", PromptScheme::Yellow, "YYR", 'R'},
      {"Forums :", PromptScheme::Cyan, "CCCCCCCC", 'C'},
      {"x :", PromptScheme::Cyan, "CCC", 'C'},
      {"x: y", PromptScheme::Cyan, "CgYY", 'Y'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    ASSERT_EQ(text.size(), std::string(c.colours).size());
    console_.screen().Locate(21, 1);
    // White on blue is none of the colours ColourLetter knows, so a character printed without a
    // colour being set shows up as '?'.
    console_.screen().SetAttribute(0x1F);
    console_.screen().ClearToEndOfScreen();
    PrintPrompt(console_, text, c.scheme);
    EXPECT_EQ(console_.screen().RowText(21).substr(0, text.size()), text);
    EXPECT_EQ(Colours(console_.screen(), 21, 1, text.size()), c.colours);
    EXPECT_EQ(ColourLetter(console_.screen().attribute()), c.after);
    // No line end: the cursor stays right after the text.
    EXPECT_EQ(console_.screen().row(), 21);
    // The longest text has 79 characters and leaves the cursor in column 80, so no case reaches
    // the wrap at the row's end.
    EXPECT_EQ(console_.screen().column(), static_cast<int>(text.size()) + 1);
  }
}

TEST_F(PromptLinesTest, EmptyTextSetsOnlyTheStartingColour) {
  const struct {
    PromptScheme scheme;
    uint8_t attribute;
  } cases[] = {{PromptScheme::Yellow, 14}, {PromptScheme::Cyan, 11}, {PromptScheme::Green, 10}};
  for (const auto& c : cases) {
    console_.screen().Locate(5, 5);
    // Resetting the colour each round proves that the call set it, rather than the round before.
    console_.screen().SetAttribute(0x1F);
    PrintPrompt(console_, "", c.scheme);
    EXPECT_EQ(console_.screen().attribute(), c.attribute) << static_cast<int>(c.scheme);
    EXPECT_EQ(console_.screen().column(), 5);
    EXPECT_EQ(console_.screen().At(5, 5), Cell{});
  }
}

TEST_F(PromptLinesTest, ShowMessagePrintsMagentaLineAndEndsIt) {
  console_.screen().Locate(21, 1);
  ShowMessage(console_, "Date Is Invalid...");
  // The message has 18 characters; the 19th cell must be blank, so nothing is printed after it.
  EXPECT_EQ(console_.screen().RowText(21).substr(0, 19), "Date Is Invalid... ");
  EXPECT_EQ(Colours(console_.screen(), 21, 1, 18), std::string(18, 'M'));
  EXPECT_EQ(console_.screen().row(), 22);
  EXPECT_EQ(console_.screen().column(), 1);
}

TEST_F(PromptLinesTest, WaitAnyKeyTakesExactlyOneKeyOfAnyKind) {
  const PcKey keys[] = {PcKey::Char('x'), PcKey::Char(13), PcKey::Char(27),
                        PcKey::Extended(Scan::Up), PcKey::Extended(Scan::F1)};
  for (const PcKey& key : keys) {
    MemoryTerminal terminal;
    // The second key is there to be left over: a function that also emptied the queue would leave
    // 0 keys instead of 1.
    terminal.Press(key).Press(PcKey::Char('n'));
    Console console(terminal);
    console.screen().Locate(22, 1);
    WaitAnyKey(console);
    EXPECT_EQ(terminal.keysWaited(), 1);
    EXPECT_EQ(terminal.keysLeft(), 1u);
    // The prompt was on the screen while the program waited, and stays.
    EXPECT_EQ(terminal.shown().RowText(22).substr(0, 28), "Press [Any Key] To Continue ");
    EXPECT_EQ(console.screen().RowText(22).substr(0, 28), "Press [Any Key] To Continue ");
  }
}

TEST_F(PromptLinesTest, WaitAnyKeyWithoutKeysDoesNotReturn) {
  // The exception shows that the function really asked for a key instead of returning at once.
  EXPECT_THROW(WaitAnyKey(console_), ScriptExhausted);
}

TEST_F(PromptLinesTest, ShowSubdirMissingClearsDialogueAreaAndWaits) {
  Screen& screen = console_.screen();
  // Filling all 25 rows makes both errors visible: a '#' left in rows 21 to 25 was not cleared,
  // and a blank in rows 1 to 20 was cleared wrongly.
  for (int row = 1; row <= 25; ++row) screen.WriteDirect(std::string(80, '#'), row, 1, 0x1E);
  // The cursor starts far from the dialogue area, so the function has to move to row 21 itself.
  screen.Locate(3, 3);
  terminal_.Press(PcKey::Char(' '));
  ShowSubdirMissing(console_);

  const std::string message = "Subdirectory Does Not Exist.";
  const std::string prompt = "Press [Any Key] To Continue ";
  EXPECT_EQ(screen.RowText(21), message + std::string(80 - message.size(), ' '));
  EXPECT_EQ(Colours(screen, 21, 1, message.size()), std::string(message.size(), 'M'));
  EXPECT_EQ(screen.RowText(22), prompt + std::string(80 - prompt.size(), ' '));
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, '#'));
  EXPECT_EQ(terminal_.keysWaited(), 1);
  EXPECT_EQ(terminal_.keysLeft(), 0u);
}

}  // namespace
}  // namespace quorbis
