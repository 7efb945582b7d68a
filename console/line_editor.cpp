#include "console/line_editor.h"

#include <algorithm>
#include <optional>

#include "console/screen_primitives.h"

namespace quorbis {

namespace {

constexpr uint8_t Blank = ' ';

namespace Ctrl {
inline constexpr uint8_t A = 1, C = 3, D = 4, F = 6, G = 7, Backspace = 8, Tab = 9, Enter = 13,
                         Q = 17, R = 18, S = 19, T = 20, V = 22, Y = 25, Esc = 27;
}

// The state of one call: the content being edited, the cursor within the
// field, the insert mode, and how the edit ended.
class EditSession {
 public:
  EditSession(Console& console, const FieldOptions& field, std::string_view initial)
      : console_(console),
        field_(field),
        fieldWidth_(std::max(field.width, 0)),
        content_(initial.substr(0, std::min(initial.size(), static_cast<size_t>(fieldWidth_)))),
        insertMode_(console.keyboard().shiftStates().insert) {
    cursor = (field.startPosition >= 1 && field.startPosition <= fieldWidth_) ? field.startPosition
                                                                              : Length() + 1;
  }

  int fieldWidth() const { return fieldWidth_; }
  int cursor = 1;
  std::optional<EditExit> exit;
  uint8_t scanCode = 0;  // of a special exit

  const std::string& content() const { return content_; }
  int Length() const { return static_cast<int>(content_.size()); }
  bool insertMode() const { return insertMode_; }

  void Dispatch(const PcKey& key) {
    if (ctrlQPending_) {
      ctrlQPending_ = false;
      CtrlQKey(key);
    } else if (key.extended) {
      ExtendedKey(key.code);
    } else if (key.code < 32) {
      ControlKey(key.code);
    } else {
      TypedCharacter(key.code);
    }
  }

 private:
  // A position past the content holds no character, which counts as not a
  // blank in the word moves.
  bool IsBlankAt(int position) const {
    return position >= 1 && position <= Length() &&
           content_[position - 1] == static_cast<char>(Blank);
  }
  bool HasCharacterAt(int position) const { return position >= 1 && position <= Length(); }

  void DeleteAt(int position) {
    if (HasCharacterAt(position)) content_.erase(static_cast<size_t>(position - 1), 1);
  }
  void DeleteToEnd() {
    if (cursor <= Length()) content_.resize(static_cast<size_t>(cursor - 1));
  }
  void CursorLeft() {
    if (cursor > 1) --cursor;
  }
  void CursorRight() {
    if (cursor <= fieldWidth_) ++cursor;
  }
  void SpecialExit(uint8_t key) {
    if (!field_.specialExits) return;
    exit = EditExit::Special;
    scanCode = key;
  }

  // The first character of the word the cursor is in, or of the word before.
  // The start is at least 1, so an empty field cannot walk off its left end.
  void WordLeft() {
    int p = std::max(1, std::min(cursor, fieldWidth_));
    if (p > 1) {
      do {
        --p;
      } while (IsBlankAt(p) && p != 1);
    }
    while (!IsBlankAt(p) && p != 1) --p;
    if (IsBlankAt(p)) ++p;
    cursor = p;
  }

  // The first character of the next word; inside the last word the cursor
  // stops on its last character.
  void WordRight() {
    int p = std::max(1, std::min(cursor, fieldWidth_));
    while (!IsBlankAt(p) && p < Length()) ++p;
    while (IsBlankAt(p)) ++p;
    cursor = p;
  }

  void DeleteWord() {
    if (cursor > Length()) return;
    if (IsBlankAt(cursor)) {
      while (IsBlankAt(cursor)) DeleteAt(cursor);
    } else {
      while (HasCharacterAt(cursor) && !IsBlankAt(cursor)) DeleteAt(cursor);
    }
  }

  void ToggleInsert() {
    ShiftStates states = console_.keyboard().shiftStates();
    states.insert = !states.insert;
    console_.keyboard().SetShiftStates(states);
    insertMode_ = states.insert;
  }

  void ControlKey(uint8_t code) {
    switch (code) {
      case Ctrl::A: WordLeft(); break;
      case Ctrl::C: SpecialExit(Scan::PgDn); break;
      case Ctrl::D: CursorRight(); break;
      case Ctrl::F: WordRight(); break;
      case Ctrl::G: DeleteAt(cursor); break;
      case Ctrl::Backspace:
        if (cursor > 1) {
          --cursor;
          DeleteAt(cursor);
        }
        break;
      case Ctrl::Tab:
        if (field_.tabExit && !field_.mustFill) exit = EditExit::Tab;
        break;
      case Ctrl::Enter:
        if (!field_.mustFill || Length() == fieldWidth_) exit = EditExit::Enter;
        break;
      case Ctrl::Q: ctrlQPending_ = true; break;
      case Ctrl::R: SpecialExit(Scan::PgUp); break;
      case Ctrl::S: CursorLeft(); break;
      case Ctrl::T: DeleteWord(); break;
      case Ctrl::V: ToggleInsert(); break;
      case Ctrl::Esc:
        if (!field_.mustFill) exit = EditExit::Esc;
        break;
      default: break;  // Ctrl-Y alone and the other codes mean nothing
    }
  }

  void CtrlQKey(const PcKey& key) {
    if (key.extended) return;
    switch (key.code) {
      case 'C':
      case 'c':
      case Ctrl::C: SpecialExit(Scan::CtrlPgDn); break;
      case 'D':
      case 'd':
      case Ctrl::D: cursor = Length() + 1; break;
      case 'R':
      case 'r':
      case Ctrl::R: SpecialExit(Scan::CtrlPgUp); break;
      case 'S':
      case 's':
      case Ctrl::S: cursor = 1; break;
      case 'Y':
      case 'y':
      case Ctrl::Y: DeleteToEnd(); break;
      default: break;
    }
  }

  void ExtendedKey(uint8_t scan) {
    switch (scan) {
      // The keyboard flipped its Insert state already; the edit takes it up.
      // An Ins that Ctrl-Q consumed flipped the keyboard's state as well, but
      // does not reach here, so the edit keeps its mode until the next field.
      case Scan::Ins: insertMode_ = console_.keyboard().shiftStates().insert; break;
      case Scan::Del: DeleteAt(cursor); break;
      case Scan::Left: CursorLeft(); break;
      case Scan::Right: CursorRight(); break;
      case Scan::Home: cursor = 1; break;
      case Scan::End: cursor = Length() + 1; break;
      case Scan::CtrlLeft: WordLeft(); break;
      case Scan::CtrlRight: WordRight(); break;
      case Scan::CtrlEnd: DeleteToEnd(); break;
      // Scan code 0 names no key: it would give the exit code 0, which ends
      // nothing, so it is ignored like an editing key.
      default:
        if (scan != 0) SpecialExit(scan);
        break;
    }
  }

  void TypedCharacter(uint8_t code) {
    if (Length() == fieldWidth_ && (insertMode_ || cursor > fieldWidth_)) {
      if (field_.beepWhenFull) console_.Beep();
      return;
    }
    if (!Typable(code, field_.classMask) || cursor > fieldWidth_) {
      if (field_.beepOnRefusal) console_.Beep();
      return;
    }
    char stored = static_cast<char>(code);
    if (field_.upperCase && code >= 'a' && code <= 'z')
      stored = static_cast<char>(code - 'a' + 'A');
    if (cursor > Length()) {
      content_.append(static_cast<size_t>(cursor - Length() - 1), static_cast<char>(Blank));
      content_.push_back(stored);
    } else if (insertMode_) {
      content_.insert(static_cast<size_t>(cursor - 1), 1, stored);
    } else {
      content_[cursor - 1] = stored;
    }
    ++cursor;
    if (field_.autoExit && Length() == fieldWidth_) exit = EditExit::Enter;
  }

  Console& console_;
  const FieldOptions& field_;
  const int fieldWidth_;
  std::string content_;
  // The editor's own copy of the keyboard's Insert state: read at entry,
  // re-read on Ins, inverted together with the keyboard's on Ctrl-V.
  bool insertMode_;
  bool ctrlQPending_ = false;
};

}  // namespace

EditResult LineEditor::Edit(std::string_view initial, const FieldOptions& field,
                            uint8_t attribute) {
  EditSession session(console_, field, initial);
  const int fieldWidth = session.fieldWidth();

  Screen& screen = console_.screen();
  const int fieldRow = screen.row();
  const int fieldColumn = screen.column();
  const CursorState entryCursor = GetCursorShape(screen);
  const int cellBottom = entryCursor.cellBottom;

  while (!session.exit) {
    const int length = session.Length();
    WriteDirect(screen, session.content(), fieldRow, fieldColumn, attribute);
    WriteDirect(screen, std::string(static_cast<size_t>(fieldWidth - length), field.padChar),
                fieldRow, fieldColumn + length, attribute);

    // The taller cursor shows insert mode.
    screen.Locate(fieldRow, fieldColumn + session.cursor - 1);
    SetCursorShape(screen,
                   CursorShape{session.cursor <= fieldWidth,
                               session.insertMode() ? cellBottom - 3 : cellBottom - 1, cellBottom});
    session.Dispatch(console_.ReadKey());
  }

  EditResult result;
  result.length = session.Length();
  result.text =
      session.content() + std::string(static_cast<size_t>(fieldWidth - result.length), ' ');
  result.exit = *session.exit;
  result.scanCode = session.scanCode;
  WriteDirect(screen, result.text, fieldRow, fieldColumn, attribute);
  screen.Locate(fieldRow, fieldColumn);
  SetCursorShape(screen, entryCursor.shape);
  return result;
}

}  // namespace quorbis
