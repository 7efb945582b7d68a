#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory_terminal.h"
#include "editor/input_fields.h"

namespace quorbis {
namespace {

using Keys = std::vector<PcKey>;

// The cast through uint8_t keeps high codes positive where char is signed: '\xe9' becomes key code
// 233, not a negative number.
Keys T(std::string_view typed) {
  Keys keys;
  for (char c : typed) keys.push_back(PcKey::Char(static_cast<uint8_t>(c)));
  return keys;
}
// The left list is taken by value, so a chain such as T("12") + Tab grows its own copy and gives
// the keys 1, 2, TAB.
Keys operator+(Keys keys, const PcKey& key) {
  keys.push_back(key);
  return keys;
}
Keys operator+(Keys keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}
// The parentheses pick the vector's count constructor, so Times(6, Right) is six Right keys. A
// negative n would turn into a huge count in the cast.
Keys Times(int n, const PcKey& key) { return Keys(static_cast<size_t>(n), key); }

// A control letter's code is its place in the alphabet, from CtrlA as 1 to CtrlY as 25. TAB,
// Backspace and Enter are codes from the same range, so the editor cannot tell them from Ctrl-I,
// Ctrl-H and Ctrl-M.
const PcKey Enter = PcKey::Char(13), Esc = PcKey::Char(27), Tab = PcKey::Char(9),
            Backspace = PcKey::Char(8), CtrlA = PcKey::Char(1), CtrlC = PcKey::Char(3),
            CtrlD = PcKey::Char(4), CtrlF = PcKey::Char(6), CtrlG = PcKey::Char(7),
            CtrlQ = PcKey::Char(17), CtrlR = PcKey::Char(18), CtrlS = PcKey::Char(19),
            CtrlT = PcKey::Char(20), CtrlV = PcKey::Char(22), CtrlY = PcKey::Char(25);
const PcKey Left = PcKey::Extended(Scan::Left), Right = PcKey::Extended(Scan::Right),
            Home = PcKey::Extended(Scan::Home), End = PcKey::Extended(Scan::End),
            Del = PcKey::Extended(Scan::Del), Ins = PcKey::Extended(Scan::Ins),
            CtrlLeft = PcKey::Extended(Scan::CtrlLeft),
            CtrlRight = PcKey::Extended(Scan::CtrlRight), CtrlEnd = PcKey::Extended(Scan::CtrlEnd);

// Row and column count from 1. The 70 cells of the command line then cover columns 8 to 77 and
// stay within one row of 80.
constexpr int FieldRow = 23;
constexpr int FieldColumn = 8;
// Differs from the 0x1E that one test paints around the field, so cells written by the editor can
// be told from the rest.
constexpr uint8_t InputAttribute = 15;

// One field: its options and the content it starts with.
struct Field {
  FieldOptions options;
  std::string initial;
};

// The options of these three fields are shared constants, not built here, so a change to them
// shows up in the script table.
Field CommandLine() { return {CommandLineField, ""}; }
Field SaveQuestion() { return {YesNoField, "N"}; }
Field ItemLetter() { return {ItemLetterField, " "}; }
// The field starts full of blanks, and they count as content: overwriting two of 8 leaves length
// 8, and insert mode refuses every character until some blanks are deleted.
Field Value(int width, int mask) {
  return {ValueField(width, mask), std::string(static_cast<size_t>(width), ' ')};
}
// A field of `width` cells holding `content`, edited from its first cell
// with no exit but Enter and Esc, no upper-casing and the pad "_".
Field Holding(std::string_view content, int width, int mask = 7) {
  FieldOptions options;
  options.width = width;
  // The mask is a sum of classes: 1 letters, 2 digits, 4 symbols. The default 7 admits these three
  // but no blank, which needs 32.
  options.classMask = mask;
  options.startPosition = 1;
  return {options, std::string(content)};
}
// Works on a copy of the field. With this option a character that leaves the field full ends the
// edit as Enter would, with no further key.
Field AutoExiting(Field field) {
  field.options.autoExit = true;
  return field;
}
// A field with the options every option left at its initial value.
Field Plain(std::string_view content, int width, int mask = 7) {
  // Without a start position the edit begins after the content: a field holding "a" takes a typed
  // "b" as its second character.
  FieldOptions options;
  options.width = width;
  options.classMask = mask;
  return {options, std::string(content)};
}

// The text comes padded to the field width, so the length is needed to tell blanks that belong to
// the content from padding: three blanks can have length 3 or, once Ctrl-End has cleared them, 0.
struct Result {
  std::string text;
  int length = 0;
  int exitCode = 0;  // 13 Enter, 27 Esc, 9 TAB, minus the scan code of a special exit
};

int ExitCode(const EditResult& result) {
  switch (result.exit) {
    case EditExit::Enter: return 13;
    case EditExit::Esc: return 27;
    case EditExit::Tab: return 9;
    // The minus sign keeps scan codes apart from the character codes above: F1 with scan code 59
    // gives -59, and no scan code can pass for Enter, Esc or TAB.
    case EditExit::Special: return -result.scanCode;
  }
  // No test expects 0, so an exit kind without a case above makes the comparison fail.
  return 0;
}

// GoogleTest builds a new fixture for each test, so nothing carries over between tests; cases
// looped inside one test do share the console and its toggle states.
class LineEditorTest : public ::testing::Test {
 protected:
  Result Run(const Field& field) {
    // Edit receives no position and starts its field at the cursor, so the cursor has to be placed
    // before each edit.
    console_.screen().Locate(FieldRow, FieldColumn);
    const EditResult edited =
        LineEditor(console_).Edit(field.initial, field.options, InputAttribute);
    return {edited.text, edited.length, ExitCode(edited)};
  }

  // Keys are added behind any that are still queued. Leftovers of an earlier run would be read
  // first, which is why the tables check that none remain.
  Result Run(const Field& field, const Keys& keys) {
    for (const PcKey& key : keys) terminal_.Press(key);
    return Run(field);
  }

  // Also switches the other three toggles off; a test that needs them on sets the states itself.
  void SetInsert(bool insert) {
    console_.keyboard().SetShiftStates(ShiftStates{insert, false, false, false});
  }
  bool Insert() const { return console_.keyboard().shiftStates().insert; }

  // Position of the cursor within the field when the last key was read.
  int ShownCursor() const { return terminal_.shown().column() - FieldColumn + 1; }
  // The screen is a parameter because the two that matter differ after an edit: the shown one
  // still has the pad characters, the console's own has blanks.
  std::string FieldCells(const Screen& screen, int width) const {
    return screen.RowText(FieldRow).substr(FieldColumn - 1, static_cast<size_t>(width));
  }

  // Has to stay before the console, which is built on it: members are initialized in the order of
  // their declaration.
  MemoryTerminal terminal_;
  Console console_{terminal_};
};

struct ScriptCase {
  const char* name;
  Field field;
  bool insert;
  Keys keys;
  std::string content;  // EditText is this, blank-padded to the field width
  int length;
  int exitCode;
  int shownCursor;  // cursor position in the field at the last key wait
};

// Insert mode needs a free cell. In the save question, y goes before the N, fills both cells with
// "YN" and so exits. The value field of three blanks refuses both digits; after two Dels one blank
// is left, and typing 12 before it gives "12 ".
TEST_F(LineEditorTest, KeyScriptsOverTheProgramsFields) {
  // The script types these letters in lower case, so one case covers both the upper-casing and the
  // exit at the last cell.
  const std::string seventy = std::string(35, 'A') + std::string(35, '1');
  // The shown cursor is that of the wait before the last key. After q it stands at 2 while Enter
  // is awaited; the 70th character ends the edit by itself, so the last wait is the one before it
  // and shows 70.
  const ScriptCase cases[] = {
      {"command line empty Enter", CommandLine(), false, {Enter}, "", 0, 13, 1},
      {"command line TAB", CommandLine(), false, T("12") + Tab, "12", 2, 9, 3},
      {"command line upper-cases", CommandLine(), false, T("q") + Enter, "Q", 1, 13, 2},
      {"command line refuses blank and high codes", CommandLine(), false, T(" 1 \xe9,5") + Enter,
       "1,5", 3, 13, 4},
      {"command line 70th character exits", CommandLine(), false,
       T(std::string(35, 'a') + std::string(35, '1')), seventy, 70, 13, 70},
      {"command line Esc keeps edit", CommandLine(), false, T("1-5") + Esc, "1-5", 3, 27, 4},
      {"command line insert in the middle", CommandLine(), true, T("15") + Left + T(",") + Enter,
       "1,5", 3, 13, 3},
      {"command line overwrite in the middle", CommandLine(), false,
       T("15") + Left + T(",") + Enter, "1,", 2, 13, 3},
      {"save question Enter keeps N", SaveQuestion(), false, {Enter}, "N", 1, 13, 1},
      {"save question overwrite Y", SaveQuestion(), false, T("y") + Enter, "Y", 1, 13, 2},
      {"save question full field exits", SaveQuestion(), false, T("yy"), "YY", 2, 13, 2},
      {"save question insert fills and exits", SaveQuestion(), true, T("y"), "YN", 2, 13, 1},
      {"save question ignores TAB and digits", SaveQuestion(), false, T("1") + Tab + Enter, "N", 1,
       13, 1},
      {"item letter overwrite", ItemLetter(), false, T("b") + Enter, "B", 1, 13, 2},
      {"item letter insert keeps blank", ItemLetter(), true, T("b") + Enter, "B ", 2, 13, 2},
      {"item letter refuses digit", ItemLetter(), false, T("3") + Enter, " ", 1, 13, 1},
      {"item letter Esc", ItemLetter(), false, {Esc}, " ", 1, 27, 1},
      {"value digits keeps trailing blanks", Value(8, 2), false, T("12a") + Enter, "12      ", 8,
       13, 3},
      {"value letters+symbols refuses digits", Value(3, 5), false, T("a1\\") + Enter, "A\\ ", 3, 13,
       3},
      {"value digits+symbols refuses letters", Value(3, 6), false, T("1a-") + Enter, "1- ", 3, 13,
       3},
      {"value mask 7 path", Value(30, 7), false, T("c:\\orv\\f1") + Enter,
       "C:\\ORV\\F1" + std::string(21, ' '), 30, 13, 10},
      {"value insert refuses full field", Value(3, 2), true, T("12") + Enter, "   ", 3, 13, 1},
      {"value insert after deleting blanks", Value(3, 2), true, Keys{Del, Del} + T("12") + Enter,
       "12 ", 3, 13, 3},
      {"value insert after Ctrl-Y end delete", Value(8, 1), true,
       Keys{CtrlQ, CtrlY} + T("n") + Enter, "N", 1, 13, 2},
      {"value Ctrl-End clears", Value(3, 1), false, Keys{CtrlEnd, Enter}, "", 0, 13, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetInsert(c.insert);
    // Assigning keeps the object at its address, so the console stays connected to it, while old
    // keys and counts are dropped.
    terminal_ = MemoryTerminal();
    const Result r = Run(c.field, c.keys);
    std::string expected = c.content;
    // Adds blanks up to the width, so the comparison also covers the cells after the content: "12"
    // becomes 70 characters for the command line.
    expected.resize(static_cast<size_t>(c.field.options.width), ' ');
    EXPECT_EQ(r.text, expected);
    EXPECT_EQ(r.length, c.length);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(ShownCursor(), c.shownCursor);
    // Together with the throw on an empty queue this pins the exit to the exact key: an early exit
    // leaves keys over, a late one asks for a key that is not there.
    EXPECT_EQ(terminal_.keysLeft(), 0u);
    // Several scripts contain refused keys, so this also fixes that the program's fields refuse
    // them silently.
    EXPECT_EQ(terminal_.bells(), 0);
  }
}

TEST_F(LineEditorTest, SeventiethCharacterLeavesAllSeventyOnScreen) {
  const std::string typed = std::string(69, '9') + "z";
  const Result r = Run(CommandLine(), T(typed));
  EXPECT_EQ(r.exitCode, 13);
  // Only the console's own screen can show this: the terminal's last copy was made while the
  // editor still waited for the z.
  EXPECT_EQ(FieldCells(console_.screen(), 70), std::string(69, '9') + "Z");
  EXPECT_EQ(console_.screen().At(FieldRow, FieldColumn + 69).attribute, InputAttribute);
}

// A field of general options, for the editing keys themselves.
struct EditCase {
  const char* name;
  Field field;
  bool insert;
  Keys keys;
  // Given without padding, because its size is also the expected length.
  std::string content;
  int exitCode;
  int shownCursor;
};

// The last group on Ctrl-Q and Ins separates the keyboard's state from the mode of the edit.
// Starting in overwrite, Ctrl-Q Ins flips just the keyboard to insert. A further Ins flips the
// keyboard back and the edit adopts that, which is overwrite; Ctrl-V instead inverts the
// keyboard's insert state, which is overwrite again. Both scripts therefore replace the b of "bc"
// and give "ac".
TEST_F(LineEditorTest, EditingKeys) {
  // In the word-move rows the typed X marks the position reached. The cursor may stand beyond the
  // content: in "ab", End goes to 3 and two Rights to 5, so x there first fills 3 and 4 with
  // blanks and gives "ab  x". It may also stand one past the last cell, but no further: with width
  // 4, six Rights stop at 5, where typing is refused, and Ctrl-F from there goes back to 4.
  const EditCase cases[] = {
      // Word moves on 'abc def': right 1 -> 5 -> 7 -> 7, left 7 -> 5 -> 1.
      {"word right once", Holding("abc def", 10), false, Keys{CtrlF} + T("X") + Enter, "abc Xef",
       13, 6},
      {"word right twice", Holding("abc def", 10), false, Keys{CtrlF, CtrlRight} + T("X") + Enter,
       "abc deX", 13, 8},
      {"word right stays in last word", Holding("abc def", 10), false,
       Keys{CtrlF, CtrlF, CtrlF, CtrlF} + T("X") + Enter, "abc deX", 13, 8},
      {"word left from last letter", Holding("abc def", 10), false,
       Keys{End, Left, CtrlA} + T("X") + Enter, "abc Xef", 13, 6},
      {"word left twice", Holding("abc def", 10), false,
       Keys{End, Left, CtrlA, CtrlLeft} + T("X") + Enter, "Xbc def", 13, 2},
      {"word left from inside word", Holding("abc defgh", 10), false,
       Keys{End, Left, Left} + Keys{CtrlA} + T("X") + Enter, "abc Xefgh", 13, 6},
      {"word left stops after leading blank", Holding(" abc", 10), false,
       Keys{End, CtrlA, CtrlA} + T("X") + Enter, " Xbc", 13, 3},
      {"word right reaches end past trailing blanks", Holding("ab  ", 10), false,
       Keys{CtrlF} + T("X") + Enter, "ab  X", 13, 6},
      {"delete word and then its blanks", Holding("abc def", 10), false,
       Keys{CtrlT} + Keys{CtrlT} + Enter, "def", 13, 1},
      {"delete word from inside", Holding("abc def", 10), false, Keys{Right, CtrlT, Enter}, "a def",
       13, 2},
      {"delete word past content does nothing", Holding("abc", 10), false, Keys{End, CtrlT, Enter},
       "abc", 13, 4},
      {"Del and Ctrl-G delete under cursor", Holding("abcd", 10), false,
       Keys{Del, Right, CtrlG, Enter}, "bd", 13, 2},
      {"Backspace at 1 does nothing", Holding("abc", 10), false, Keys{Backspace, Enter}, "abc", 13,
       1},
      {"Backspace deletes before cursor", Holding("abc", 10), false, Keys{End, Backspace, Enter},
       "ab", 13, 3},
      {"Backspace far past content only moves", Holding("ab", 10), false,
       Keys{End, Right, Right, Backspace, Backspace, Enter}, "ab", 13, 3},
      {"Backspace reaches content", Holding("ab", 10), false,
       Keys{End, Right, Right, Backspace, Backspace, Backspace, Enter}, "a", 13, 2},
      {"typing past content pads with blanks", Holding("ab", 10), false,
       Keys{End, Right, Right} + T("x") + Enter, "ab  x", 13, 6},
      {"Ctrl-Y alone does nothing", Holding("abcdef", 10), false, Keys{Right, Right, CtrlY, Enter},
       "abcdef", 13, 3},
      {"Ctrl-Q Y deletes to end", Holding("abcdef", 10), false,
       Keys{Right, Right, CtrlQ} + T("y") + Enter, "ab", 13, 3},
      {"Ctrl-Q Ctrl-Y deletes to end", Holding("abcdef", 10), false,
       Keys{Right, Right, CtrlQ, CtrlY, Enter}, "ab", 13, 3},
      {"Ctrl-End deletes to end", Holding("abcdef", 10), false, Keys{Right, Right, CtrlEnd, Enter},
       "ab", 13, 3},
      {"Ctrl-Q other key is consumed", Holding("ab", 10), false, Keys{CtrlQ} + T("xx") + Enter,
       "xb", 13, 2},
      {"Ctrl-Q Enter is consumed", Holding("ab", 10), false, Keys{CtrlQ, Enter, Enter}, "ab", 13,
       1},
      {"Ctrl-Q Esc is consumed", Holding("ab", 10), false, Keys{CtrlQ, Esc, Esc}, "ab", 27, 1},
      // F10's scan code is the code of 'D': as a second key it still means nothing.
      {"Ctrl-Q extended key is consumed", Holding("ab", 10), false,
       Keys{CtrlQ, PcKey::Extended(Scan::F10), Enter}, "ab", 13, 1},
      {"Ctrl-Q D to end, Ctrl-Q S to start", Holding("ab", 10), false,
       Keys{CtrlQ} + T("D") + T("x") + Keys{CtrlQ, CtrlS} + T("y") + Enter, "ybx", 13, 2},
      {"Ctrl-Q C and R without special exits", Holding("ab", 10), false,
       Keys{CtrlQ} + T("c") + Keys{CtrlQ} + T("R") + Enter, "ab", 13, 1},
      {"Ctrl-S and Ctrl-D move", Holding("abc", 10), false,
       Keys{CtrlD, CtrlD, CtrlS} + T("X") + Enter, "aXc", 13, 3},
      {"Home and End", Holding("abc", 10), false, Keys{End} + T("d") + Keys{Home} + T("X") + Enter,
       "Xbcd", 13, 2},
      {"Right stops past last cell and refuses typing", Holding("ab", 4), false,
       Times(6, Right) + T("x") + Enter, "ab", 13, 5},
      {"Ctrl-D stops past last cell", Holding("ab", 4), false, Times(6, CtrlD) + Keys{Enter}, "ab",
       13, 5},
      {"word right from past the field goes to last cell", Holding("ab", 4), false,
       Times(5, Right) + Keys{CtrlF} + T("x") + Enter, "ab x", 13, 5},
      {"Esc returns edited text", Holding("old", 10), false, Keys{CtrlEnd} + T("new") + Esc, "new",
       27, 4},
      {"overwrite over full field auto-exits", AutoExiting(Holding("abc", 3)), false, T("x"), "xbc",
       13, 1},
      {"insert full field refuses", AutoExiting(Holding("abc", 3)), true, T("x") + Enter, "abc", 13,
       1},
      {"Ctrl-V switches to insert", Holding("bc", 10), false, Keys{CtrlV} + T("a") + Enter, "abc",
       13, 2},
      {"Ins switches to insert", Holding("bc", 10), false, Keys{Ins} + T("a") + Enter, "abc", 13,
       2},
      {"Ctrl-V back to overwrite", Holding("bc", 10), true, Keys{CtrlV} + T("a") + Enter, "ac", 13,
       2},
      // Ins as Ctrl-Q's second key flips the keyboard, not the edit in progress.
      {"Ctrl-Q Ins keeps overwrite", Holding("", 10), false,
       Keys{CtrlQ, Ins} + T("12") + Keys{Home} + T("3") + Enter, "32", 13, 2},
      {"Ctrl-Q Ins keeps insert", Holding("", 10), true,
       Keys{CtrlQ, Ins} + T("12") + Keys{Home} + T("3") + Enter, "312", 13, 2},
      {"Ins after Ctrl-Q Ins takes the keyboard's state", Holding("bc", 10), false,
       Keys{CtrlQ, Ins, Ins} + T("a") + Enter, "ac", 13, 2},
      {"Ctrl-V after Ctrl-Q Ins inverts the keyboard's state", Holding("bc", 10), false,
       Keys{CtrlQ, Ins, CtrlV} + T("a") + Enter, "ac", 13, 2},
      {"other control codes ignored", Holding("ab", 10), false,
       Keys{PcKey::Char(2), PcKey::Char(10), PcKey::Char(0), PcKey::Char(31), CtrlC, CtrlR, Enter},
       "ab", 13, 1},
      {"extended keys ignored without special exits", Holding("ab", 10), false,
       Keys{PcKey::Extended(Scan::Up), PcKey::Extended(Scan::Down), PcKey::Extended(Scan::PgUp),
            PcKey::Extended(Scan::PgDn), PcKey::Extended(Scan::F1), PcKey::Extended(Scan::F10),
            PcKey::Extended(Scan::ShiftTab), Enter},
       "ab", 13, 1},
      {"TAB ignored without TAB exit", Holding("ab", 10), false, Keys{Tab, Enter}, "ab", 13, 1},
      {"blank admitted by mask 32", Holding("", 10, 32 + 1), false, T("a b") + Enter, "a b", 13, 4},
      {"control and high codes by mask", Holding("", 10, 16), false, T("a\xe9\x7f") + Enter, "\xe9",
       13, 2},
      {"mask counts its low 8 bits only", Holding("", 10, 256 + 2), false, T("a1") + Enter, "1", 13,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed before each case because the state outlives the edit: a script with a single Ctrl-V
    // or Ins leaves the keyboard flipped for the next one.
    SetInsert(c.insert);
    terminal_ = MemoryTerminal();
    const Result r = Run(c.field, c.keys);
    std::string expected = c.content;
    expected.resize(static_cast<size_t>(c.field.options.width), ' ');
    EXPECT_EQ(r.text, expected);
    EXPECT_EQ(r.length, static_cast<int>(c.content.size()));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(ShownCursor(), c.shownCursor);
    EXPECT_EQ(terminal_.keysLeft(), 0u);
  }
}

// With special exits on, an extended key that has no editing meaning ends the edit with its scan
// code. Some control letters end it with the code of a paging key: Ctrl-C gives the -81 of PgDn
// and Ctrl-R the -73 of PgUp. After Ctrl-Q the same letters, typed plainly or with Ctrl, give the
// codes of Ctrl-PgDn and Ctrl-PgUp, -118 and -132.
TEST_F(LineEditorTest, SpecialExitCodes) {
  const struct {
    Keys keys;
    int exitCode;
  } cases[] = {
      {{PcKey::Extended(Scan::Up)}, -72},
      {{PcKey::Extended(Scan::Down)}, -80},
      {{PcKey::Extended(Scan::PgUp)}, -73},
      {{PcKey::Extended(Scan::PgDn)}, -81},
      {{PcKey::Extended(Scan::F1)}, -59},
      {{PcKey::Extended(Scan::F10)}, -68},
      {{PcKey::Extended(Scan::ShiftTab)}, -15},
      {{PcKey::Extended(Scan::CtrlHome)}, -119},
      {{PcKey::Extended(Scan::CtrlPgDn)}, -118},
      {{PcKey::Extended(Scan::CtrlPgUp)}, -132},
      {{PcKey::Extended(Scan::F12)}, -134},
      {{CtrlC}, -81},
      {{CtrlR}, -73},
      {{CtrlQ, PcKey::Char('C')}, -118},
      {{CtrlQ, CtrlC}, -118},
      {{CtrlQ, PcKey::Char('r')}, -132},
      {{CtrlQ, CtrlR}, -132},
      // Editing keys keep their meaning; the edit goes on to the Esc.
      {{Left, Home, End, Del, Ins, CtrlEnd, CtrlLeft, CtrlRight, Esc}, 27},
      // Scan code 0 would be the exit code 0, which ends nothing.
      {{PcKey::Extended(0), Esc}, 27},
  };
  for (const auto& c : cases) {
    // One row presses Ins, which would otherwise leave insert mode on for the row after it.
    SetInsert(false);
    terminal_ = MemoryTerminal();
    Field field = Holding("text", 10);
    field.options.specialExits = true;
    field.options.padChar = ' ';
    const Result r = Run(field, c.keys);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.keys.back().code;
    // Just the padded size is compared, since the row of editing keys changes the content and the
    // others leave it alone.
    EXPECT_EQ(r.text.size(), 10u);
    EXPECT_EQ(terminal_.keysLeft(), 0u);
  }
}

TEST_F(LineEditorTest, MustFillHoldsEnterEscAndTabUntilFull) {
  // The field has two cells and holds one character, so the first three keys are read without
  // effect. The b fills it, and the same Enter that was held before now ends the edit.
  terminal_.Press(Enter).Press(Esc).Press(Tab).Type("b").Press(Enter);
  Field field = Plain("a", 2);
  // Without this option TAB would be ignored anyway, and the script would not show that the
  // unfilled field holds it back.
  field.options.tabExit = true;
  field.options.mustFill = true;
  const Result r = Run(field);
  EXPECT_EQ(r.text, "ab");
  EXPECT_EQ(r.exitCode, 13);
  EXPECT_EQ(terminal_.keysLeft(), 0u);
}

// Positions 1 to 10 lie in the field and are used as they are, even beyond the content. Values
// outside, here 0, 11 and -3, mean the place after the content, which is 3 + 1 = 4 for "abc".
TEST_F(LineEditorTest, StartPosition) {
  const struct {
    int start;
    int expectedCursor;
  } cases[] = {{0, 4}, {1, 1}, {2, 2}, {10, 10}, {11, 4}, {-3, 4}};
  for (const auto& c : cases) {
    terminal_ = MemoryTerminal();
    terminal_.Press(Enter);
    Field field = Plain("abc", 10);
    field.options.startPosition = c.start;
    Run(field);
    EXPECT_EQ(ShownCursor(), c.expectedCursor) << c.start;
  }
}

TEST_F(LineEditorTest, InitialContentLongerThanTheFieldIsCut) {
  const struct {
    std::string initial;
    std::string expected;
    // Counts what is kept, not what was passed in: eight characters in a field of five give 5.
    int expectedLength;
  } cases[] = {
      {"", "     ", 0}, {"ab", "ab   ", 2}, {"abcde", "abcde", 5}, {"abcdefgh", "abcde", 5}};
  for (const auto& c : cases) {
    terminal_ = MemoryTerminal();
    terminal_.Press(Enter);
    const Result r = Run(Plain(c.initial, 5));
    EXPECT_EQ(r.text, c.expected) << c.initial;
    EXPECT_EQ(r.length, c.expectedLength) << c.initial;
  }
}

TEST_F(LineEditorTest, InitialContentIsNotUpperCased) {
  Field field = Holding("ab", 5, 1);
  field.options.upperCase = true;
  // The typed x replaces the a and arrives as X, while the untouched b stays in lower case.
  const Result r = Run(field, T("x") + Enter);
  EXPECT_EQ(r.text, "Xb   ");
}

TEST_F(LineEditorTest, ZeroWidthFieldEndsCleanly) {
  // With no cells there is no position inside the field, yet word moves, word deletion, typing and
  // Backspace must all cope. The a finds no room and is dropped, so only Enter ends the edit.
  terminal_.Press(CtrlA).Press(CtrlF).Press(CtrlT).Type("a").Press(Backspace).Press(Enter);
  const Result r = Run(Plain("", 0));
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(r.exitCode, 13);
}

TEST_F(LineEditorTest, FieldShowsPadWhileEditingAndBlanksAfterExit) {
  // Fills the whole row with another character and attribute, so that a write beyond either edge
  // of the field becomes visible.
  console_.screen().WriteDirect(std::string(80, '#'), FieldRow, 1, 0x1E);
  terminal_.Type("ab").Press(Enter);
  const Result r = Run(Plain("", 6));  // the initial pad: "_"
  // The terminal was last shown the screen while Enter was awaited, so the pad is still there; the
  // blanks that replace it on leaving appear just on the console's own screen.
  EXPECT_EQ(FieldCells(terminal_.shown(), 6), "ab____");
  EXPECT_EQ(FieldCells(console_.screen(), 6), "ab    ");
  // Covers all six cells, because pad and blanks must carry the input attribute as well as the two
  // typed characters.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(terminal_.shown().At(FieldRow, FieldColumn + i).attribute, InputAttribute);
    EXPECT_EQ(console_.screen().At(FieldRow, FieldColumn + i).attribute, InputAttribute);
  }
  // Nothing outside the field changes, and the cursor returns to its start.
  EXPECT_EQ(console_.screen().At(FieldRow, FieldColumn - 1), (Cell{'#', 0x1E}));
  // The field covers columns 8 to 13, so its neighbours are columns 7 and 14.
  EXPECT_EQ(console_.screen().At(FieldRow, FieldColumn + 6), (Cell{'#', 0x1E}));
  EXPECT_EQ(console_.screen().row(), FieldRow);
  EXPECT_EQ(console_.screen().column(), FieldColumn);
  EXPECT_EQ(r.text, "ab    ");
}

TEST_F(LineEditorTest, PadCharacterFillsTheCellsAfterTheContent) {
  for (const char pad : {' ', '_', '.'}) {
    terminal_ = MemoryTerminal();
    terminal_.Press(Enter);
    Field field = Holding("a", 3);
    field.options.padChar = pad;
    Run(field);
    // Starting from a std::string makes each + append a character; two chars added to each other
    // would give a number.
    EXPECT_EQ(FieldCells(terminal_.shown(), 3), std::string("a") + pad + pad);
  }
}

TEST_F(LineEditorTest, CursorShapeFollowsInsertModeAndIsRestoredAtExit) {
  // Unlike every shape the editor sets during this script, so the check at the end passes only if
  // this one was put back.
  const CursorShape entryShape{false, 2, 5};
  console_.screen().SetCursorShape(entryShape);
  std::vector<CursorShape> shapes;
  // Each key wait records the shape shown at that moment.
  class RecordingTerminal : public MemoryTerminal {
   public:
    // Keeps a reference to the test's vector, so the recorded shapes can be read there without
    // asking the terminal.
    explicit RecordingTerminal(std::vector<CursorShape>& shapes) : shapes_(shapes) {}
    void Show(const Screen& screen) override {
      shapes_.push_back(screen.cursorShape());
      // Passing the screen on keeps the normal behaviour of the base class; recording is only
      // added to it.
      MemoryTerminal::Show(screen);
    }

   private:
    std::vector<CursorShape>& shapes_;
  } terminal(shapes);
  terminal.Press(Ins).Press(CtrlV).Press(End).Press(Right).Press(Enter);
  // The fixture's console is tied to the plain terminal, so the recording one needs a console of
  // its own.
  Console console(terminal);
  console.screen().SetCursorShape(entryShape);
  console.screen().Locate(FieldRow, FieldColumn);
  LineEditor(console).Edit("ab", Plain("", 3).options, InputAttribute);
  // One shape for each of the five waits: overwrite at cell 3, insert after Ins with its top line
  // raised from 6 to 4, overwrite again after Ctrl-V, unchanged after End, which is cell 3
  // already, and after Right a shape whose first member is false, because position 4 lies past the
  // width of 3.
  const std::vector<CursorShape> expected = {
      {true, 6, 7}, {true, 4, 7}, {true, 6, 7}, {true, 6, 7}, {false, 6, 7}};
  EXPECT_EQ(shapes, expected);
  EXPECT_EQ(console.screen().cursorShape(), entryShape);
}

TEST_F(LineEditorTest, InsertModeCarriesIntoTheNextField) {
  // Holds the keys of both edits: the first stops at its Enter and leaves "a" and Enter for the
  // second.
  terminal_.Press(CtrlV).Press(Enter).Type("a").Press(Enter);
  Run(Plain("", 5));
  EXPECT_TRUE(Insert());
  // The second field starts in insert mode with the taller cursor at its first key.
  const Result r = Run(Holding("bc", 5));
  // Overwrite mode would have replaced the b and given "ac".
  EXPECT_EQ(r.text, "abc  ");
  EXPECT_EQ(terminal_.shown().cursorShape().startLine, Screen::CellBottom - 3);
  EXPECT_TRUE(Insert());
}

// As on the PC, the keyboard's Insert state flips on every Ins, also on one
// that Ctrl-Q consumes: that edit keeps its mode and cursor, the next edit
// starts in the flipped mode.
TEST_F(LineEditorTest, CtrlQInsFlipsOnlyTheKeyboardsState) {
  // The first edit still overwrites, so 1 replaces the b. The second begins in the flipped mode,
  // so a goes in before the b.
  terminal_.Press(CtrlQ).Press(Ins).Type("1").Press(Enter).Type("a").Press(Enter);
  Result r = Run(Holding("bc", 5));
  EXPECT_EQ(r.text, "1c   ");
  // Has to be checked before the second run, whose key waits replace the shown screen.
  EXPECT_EQ(terminal_.shown().cursorShape().startLine, Screen::CellBottom - 1) << "underline";
  EXPECT_TRUE(Insert());

  r = Run(Holding("bc", 5));
  EXPECT_EQ(r.text, "abc  ");
  EXPECT_EQ(terminal_.shown().cursorShape().startLine, Screen::CellBottom - 3) << "block";
}

TEST_F(LineEditorTest, OtherToggleStatesSurviveCtrlV) {
  // Insert starts off and the others on, so the test would notice if Ctrl-V stored a fresh set of
  // states instead of changing the one toggle.
  console_.keyboard().SetShiftStates(ShiftStates{false, true, true, true});
  terminal_.Press(CtrlV).Press(Enter);
  Run(Plain("", 3));
  EXPECT_EQ(console_.keyboard().shiftStates(), (ShiftStates{true, true, true, true}));
}

TEST_F(LineEditorTest, BellsOnlyWhenTheirOptionIsSet) {
  const struct {
    bool beepOnRefusal;
    bool beepWhenFull;
    int bells;
  } cases[] = {{false, false, 0}, {true, false, 2}, {false, true, 2}, {true, true, 4}};
  for (const auto& c : cases) {
    // The script itself presses Ctrl-V to enter insert mode; if the state were left on from the
    // previous case, that key would switch it off instead.
    SetInsert(false);
    terminal_ = MemoryTerminal();
    // '1' refused by the mask and 'c' past the last cell refused by the
    // filter; 'd' refused in insert mode because the field is full, and so
    // is '9': the full test comes before the filter.
    terminal_.Type("1").Press(End).Press(Right).Type("c").Press(Left).Type("b");
    terminal_.Press(CtrlV).Press(Home).Type("d9").Press(Enter);
    // Two cells that take letters only. The cursor starts at 1, End goes to 2 and Right to 3, past
    // the field; Left returns to 2, where b completes "ab". The field is then full, so d and 9 in
    // insert mode are turned away at cell 1.
    Field field = Holding("a", 2, 1);
    field.options.padChar = ' ';
    field.options.beepOnRefusal = c.beepOnRefusal;
    field.options.beepWhenFull = c.beepWhenFull;
    const Result r = Run(field);
    // The same in all four cases: the options change the bells, not what is accepted.
    EXPECT_EQ(r.text, "ab");
    EXPECT_EQ(terminal_.bells(), c.bells) << c.beepOnRefusal << c.beepWhenFull;
  }
}

TEST_F(LineEditorTest, ExhaustedScriptPropagates) {
  // There is no Enter, so the wait for a third key throws, and the exception must come out of the
  // edit instead of counting as an exit.
  terminal_.Type("ab");
  EXPECT_THROW(Run(Plain("", 5)), ScriptExhausted);
}

}  // namespace
}  // namespace quorbis
