// The line editor driven by key scripts, over each option set the program uses
// and over random ones. Input: a 15-byte header (see Setup), then the keys:
// a byte 1-255 is that character, a 0 byte makes the next byte an extended
// key's scan code. Two Enters end the script, so that an edit that does not
// have to fill its field always ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/memory_terminal.h"
#include "console/screen.h"
#include "editor/input_fields.h"
#include "invariant.h"

namespace {

using namespace quorbis;

constexpr uint8_t InputAttribute = 15;
constexpr uint8_t PatternCharacter = 0xB1;
constexpr uint8_t PatternAttribute = 0x5A;

struct Setup {
  FieldOptions field;
  std::string initial;  // the content on entry; may be longer than the field
  uint8_t attribute = InputAttribute;
  int row = 1, column = 1;
  bool insert = false;
  CursorShape shape;

  int width() const { return field.width; }
};

// Header bytes: 0 option set (mod 32: 0 command line, 1 save question, 2 item
// letter, 3-27 new value by width and mask, 28-31 random), 1 row, 2 column,
// 3-4 flags, 5 pad character, 6 width, 7-8 initial length, 9-10 start position,
// 11-12 class mask, 13 attribute, 14 initial content pattern. Only the random
// sets read bytes 3-14 beyond the insert bit (bits 3.1 and 3.6 are unused).
Setup MakeSetup(const uint8_t* h) {
  Setup s;
  const int choice = h[0] % 32;
  static constexpr int ValueWidths[] = {1, 2, 3, 8, 30};
  static constexpr int ValueMasks[] = {1, 2, 5, 6, 7};
  if (choice == 0) {
    s.field = CommandLineField;
  } else if (choice == 1) {
    s.field = YesNoField, s.initial = "N";
  } else if (choice == 2) {
    s.field = ItemLetterField, s.initial = " ";
  } else if (choice < 28) {
    const int width = ValueWidths[(choice - 3) / 5];
    s.field = ValueField(width, ValueMasks[(choice - 3) % 5]);
    s.initial = std::string(static_cast<size_t>(width), ' ');
  } else {
    const int width = h[6] % 80;
    std::string text(static_cast<size_t>(width), ' ');
    if (h[14] & 1) {  // words of letters, in the case bit 1 says, between blanks
      for (int i = 0; i < width; ++i) {
        text[i] =
            i % 4 == 3 ? ' ' : static_cast<char>(((h[14] & 2) ? 'a' : 'A') + (h[14] + i) % 26);
      }
    }
    const int length = (h[7] | h[8] << 8) & 0x7FFF;
    // A length past the field: content beyond the field's width, to be cut.
    s.initial = length <= width ? text.substr(0, static_cast<size_t>(length))
                                : text + std::string(static_cast<size_t>(length % 7), 'z');
    FieldOptions& f = s.field;
    f.width = width;
    f.startPosition = static_cast<int16_t>(h[9] | h[10] << 8);
    f.classMask = static_cast<int16_t>(h[11] | h[12] << 8);
    s.attribute = h[13];
    f.padChar = h[5] == 0 ? '_' : static_cast<char>(h[5]);
    f.mustFill = h[3] & 4, f.specialExits = h[3] & 8, f.beepOnRefusal = h[3] & 16;
    f.beepWhenFull = h[3] & 32, f.autoExit = h[3] & 128;
    f.upperCase = h[4] & 1, f.tabExit = h[4] & 2;
    s.shape = CursorShape{(h[4] & 4) != 0, (h[4] >> 3) & 7, Screen::CellBottom};
  }
  s.row = 1 + h[1] % Screen::Rows;
  s.column = 1 + h[2] % (Screen::Columns - s.width());  // the field ends by column 79
  s.insert = h[3] & 1;
  return s;
}

bool IsEditingKey(uint8_t scan) {
  for (const uint8_t key : {Scan::Ins, Scan::Del, Scan::Left, Scan::Right, Scan::Home, Scan::End,
                            Scan::CtrlLeft, Scan::CtrlRight, Scan::CtrlEnd}) {
    if (scan == key) return true;
  }
  return false;
}

// Cells outside the field are as they were; the field's own cells are in the
// field's attribute. `allRows` false looks at the field's row only.
void CheckAroundField(const Screen& screen, const Screen& before, const Setup& setup,
                      bool allRows) {
  const int width = setup.width();
  for (int row = allRows ? 1 : setup.row; row <= (allRows ? Screen::Rows : setup.row); ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      if (row == setup.row && column >= setup.column && column < setup.column + width) {
        FUZZ_REQUIRE(screen.At(row, column).attribute == setup.attribute);
      } else {
        FUZZ_REQUIRE(screen.At(row, column) == before.At(row, column));
      }
    }
  }
}

// Checks every frame shown while the edit runs: the field's row changes only
// inside the field, and the cursor stays on the field or just after it. The
// other rows, which the editor never restores, are checked once at the end.
class CheckingTerminal : public MemoryTerminal {
 public:
  CheckingTerminal(std::vector<PcKey> script, const Screen& before, const Setup& setup)
      : MemoryTerminal(std::move(script)), before_(before), setup_(setup) {}

  void Show(const Screen& screen) override {
    CheckAroundField(screen, before_, setup_, false);
    FUZZ_REQUIRE(screen.row() == setup_.row);
    FUZZ_REQUIRE(screen.column() >= setup_.column &&
                 screen.column() <= setup_.column + setup_.width());
    MemoryTerminal::Show(screen);
  }

 private:
  const Screen& before_;
  const Setup& setup_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t HeaderSize = 15;
  uint8_t header[HeaderSize] = {};
  for (size_t i = 0; i < HeaderSize && i < size; ++i) header[i] = data[i];
  const Setup setup = MakeSetup(header);

  std::vector<PcKey> script;
  std::vector<bool> extendedSeen(256, false);
  for (size_t i = HeaderSize; i < size; ++i) {
    if (data[i] != 0) {
      script.push_back(PcKey::Char(data[i]));
    } else if (++i < size) {
      script.push_back(PcKey::Extended(data[i]));
      extendedSeen[data[i]] = true;
    }
  }
  script.push_back(PcKey::Char(13));
  script.push_back(PcKey::Char(13));

  Screen before;
  for (int row = 1; row <= Screen::Rows; ++row) {
    before.WriteDirect(std::string(Screen::Columns, static_cast<char>(PatternCharacter)), row, 1,
                       PatternAttribute);
  }
  before.Locate(setup.row, setup.column);
  before.SetCursorShape(setup.shape);

  CheckingTerminal terminal(script, before, setup);
  Console console(terminal);
  console.screen() = before;
  console.keyboard().SetShiftStates(ShiftStates{setup.insert, false, false, false});
  const FieldOptions& field = setup.field;

  EditResult result;
  try {
    result = LineEditor(console).Edit(setup.initial, field, setup.attribute);
  } catch (const ScriptExhausted&) {
    // Only an edit that must fill its field may outlast the closing Enters.
    FUZZ_REQUIRE(field.mustFill);
    CheckAroundField(console.screen(), before, setup, true);
    return 0;
  }

  const std::string& text = result.text;
  const int length = result.length;
  const int width = setup.width();
  FUZZ_REQUIRE(static_cast<int>(text.size()) == width);
  FUZZ_REQUIRE(length >= 0 && length <= width);
  FUZZ_REQUIRE(text.find_first_not_of(' ', static_cast<size_t>(length)) == std::string::npos);
  FUZZ_REQUIRE(result.content() == std::string_view(text).substr(0, static_cast<size_t>(length)));

  switch (result.exit) {
    case EditExit::Enter: FUZZ_REQUIRE(!field.mustFill || length == width); break;
    case EditExit::Esc: FUZZ_REQUIRE(!field.mustFill); break;
    case EditExit::Tab: FUZZ_REQUIRE(field.tabExit && !field.mustFill); break;
    case EditExit::Special:
      FUZZ_REQUIRE(field.specialExits);
      if (result.scanCode != Scan::PgDn && result.scanCode != Scan::PgUp &&
          result.scanCode != Scan::CtrlPgDn && result.scanCode != Scan::CtrlPgUp) {
        FUZZ_REQUIRE(extendedSeen[result.scanCode] && !IsEditingKey(result.scanCode));
      }
      break;
  }
  if (result.exit != EditExit::Special) FUZZ_REQUIRE(result.scanCode == 0);

  // Every byte of the content was there on entry, or is a blank put between,
  // or a typed character the class mask admits (upper-cased when asked).
  const std::string_view initial =
      std::string_view(setup.initial).substr(0, static_cast<size_t>(width));
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == ' ' || initial.find(static_cast<char>(c)) != std::string_view::npos) continue;
    FUZZ_REQUIRE((CharClass(c) & field.classMask & 0xFF) != 0);
    FUZZ_REQUIRE(!field.upperCase || c < 'a' || c > 'z');
  }

  // The field shows exactly the returned text; the cursor is back at its
  // first cell with the shape it had.
  const Screen& screen = console.screen();
  CheckAroundField(screen, before, setup, true);
  for (int i = 0; i < width; ++i) {
    FUZZ_REQUIRE(screen.At(setup.row, setup.column + i) ==
                 (Cell{static_cast<uint8_t>(text[i]), setup.attribute}));
  }
  FUZZ_REQUIRE(screen.row() == setup.row && screen.column() == setup.column);
  FUZZ_REQUIRE(screen.cursorShape() == setup.shape);

  if (!field.beepOnRefusal && !field.beepWhenFull) FUZZ_REQUIRE(terminal.bells() == 0);
  return 0;
}
