#include "console/line_editor.h"

#include <algorithm>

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
  EditSession(Console& console, const EditorOptions& options, std::string content,
              int fieldWidth, int classMask, bool mustFill)
      : console_(console),
        options_(options),
        content_(std::move(content)),
        fieldWidth_(fieldWidth),
        classMask_(classMask),
        mustFill_(mustFill),
        insertMode_(GetShiftStates().insert) {}

  int cursor = 1;
  int exitCode = 0;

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
    return position >= 1 && position <= Length() && content_[position - 1] == static_cast<char>(Blank);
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
  void SpecialExit(int code) {
    if (options_.specialExits) exitCode = code;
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
    ShiftStates states = GetShiftStates();
    states.insert = !states.insert;
    SetShiftStates(states);
    insertMode_ = states.insert;
  }

  void ControlKey(uint8_t code) {
    switch (code) {
      case Ctrl::A: WordLeft(); break;
      case Ctrl::C: SpecialExit(-Scan::PgDn); break;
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
        if (options_.tabExit && !mustFill_) exitCode = 9;
        break;
      case Ctrl::Enter:
        if (!mustFill_ || Length() == fieldWidth_) exitCode = 13;
        break;
      case Ctrl::Q: ctrlQPending_ = true; break;
      case Ctrl::R: SpecialExit(-Scan::PgUp); break;
      case Ctrl::S: CursorLeft(); break;
      case Ctrl::T: DeleteWord(); break;
      case Ctrl::V: ToggleInsert(); break;
      case Ctrl::Esc:
        if (!mustFill_) exitCode = 27;
        break;
      default: break;  // Ctrl-Y alone and the other codes mean nothing
    }
  }

  void CtrlQKey(const PcKey& key) {
    if (key.extended) return;
    switch (key.code) {
      case 'C': case 'c': case Ctrl::C: SpecialExit(-Scan::CtrlPgDn); break;
      case 'D': case 'd': case Ctrl::D: cursor = Length() + 1; break;
      case 'R': case 'r': case Ctrl::R: SpecialExit(-Scan::CtrlPgUp); break;
      case 'S': case 's': case Ctrl::S: cursor = 1; break;
      case 'Y': case 'y': case Ctrl::Y: DeleteToEnd(); break;
      default: break;
    }
  }

  void ExtendedKey(uint8_t scanCode) {
    switch (scanCode) {
      // The keyboard flipped its Insert state already; the edit takes it up.
      // An Ins that Ctrl-Q consumed flipped the keyboard's state as well, but
      // does not reach here, so the edit keeps its mode until the next field.
      case Scan::Ins: insertMode_ = GetShiftStates().insert; break;
      case Scan::Del: DeleteAt(cursor); break;
      case Scan::Left: CursorLeft(); break;
      case Scan::Right: CursorRight(); break;
      case Scan::Home: cursor = 1; break;
      case Scan::End: cursor = Length() + 1; break;
      case Scan::CtrlLeft: WordLeft(); break;
      case Scan::CtrlRight: WordRight(); break;
      case Scan::CtrlEnd: DeleteToEnd(); break;
      default: SpecialExit(-static_cast<int>(scanCode)); break;
    }
  }

  void TypedCharacter(uint8_t code) {
    if (Length() == fieldWidth_ && (insertMode_ || cursor > fieldWidth_)) {
      if (options_.beepWhenFull) console_.Beep();
      return;
    }
    const std::string typed(1, static_cast<char>(code));
    int position = 0;
    if (FindClassChar(typed, classMask_, position) == 0 || cursor > fieldWidth_) {
      if (options_.beepOnRefusal) console_.Beep();
      return;
    }
    char stored = static_cast<char>(code);
    if (options_.upperCase && code >= 'a' && code <= 'z') stored = static_cast<char>(code - 'a' + 'A');
    if (cursor > Length()) {
      content_.append(static_cast<size_t>(cursor - Length() - 1), static_cast<char>(Blank));
      content_.push_back(stored);
    } else if (insertMode_) {
      content_.insert(static_cast<size_t>(cursor - 1), 1, stored);
    } else {
      content_[cursor - 1] = stored;
    }
    ++cursor;
    if (options_.autoExit && Length() == fieldWidth_) exitCode = 13;
  }

  Console& console_;
  const EditorOptions& options_;
  std::string content_;
  const int fieldWidth_;
  const int classMask_;
  const bool mustFill_;
  // The editor's own copy of the keyboard's Insert state: read at entry,
  // re-read on Ins, inverted together with the keyboard's on Ctrl-V.
  bool insertMode_;
  bool ctrlQPending_ = false;
};

}  // namespace

int FindClassChar(std::string_view text, int mask, int& position) {
  position = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Typable(static_cast<uint8_t>(text[i]), mask)) {
      position = static_cast<int>(i) + 1;
      break;
    }
  }
  return position;
}

void LineEditor::SetEditorStyle(std::string_view padText, int specialExits, int beepOnRefusal,
                                int beepWhenFull, int fastVideo) {
  options_.padChar = padText.empty() ? '_' : static_cast<uint8_t>(padText[0]);
  options_.specialExits = specialExits;
  options_.beepOnRefusal = beepOnRefusal;
  options_.beepWhenFull = beepWhenFull;
  options_.fastVideo = fastVideo;
}

void LineEditor::SetEditorEntry(int startPosition, int autoExit) {
  options_.startPosition = startPosition;
  options_.autoExit = autoExit;
}

void LineEditor::SetEditorKeys(int upperCase, int tabExit) {
  options_.upperCase = upperCase;
  options_.tabExit = tabExit;
}

void LineEditor::GetEditorStyle(std::string& padText, int& specialExits, int& beepOnRefusal,
                                int& beepWhenFull, int& fastVideo) const {
  padText.assign(1, static_cast<char>(options_.padChar));
  specialExits = options_.specialExits;
  beepOnRefusal = options_.beepOnRefusal;
  beepWhenFull = options_.beepWhenFull;
  fastVideo = options_.fastVideo;
}

void LineEditor::GetEditorEntry(int& startPosition, int& autoExit) const {
  startPosition = options_.startPosition;
  autoExit = options_.autoExit;
}

void LineEditor::GetEditorKeys(int& upperCase, int& tabExit) const {
  upperCase = options_.upperCase;
  tabExit = options_.tabExit;
}

void LineEditor::Edit(std::string& EditText, int16_t& EditLength, int16_t ClassMask,
                      bool MustFill, uint8_t FieldAttribute, int16_t& ExitCode) {
  const EditorOptions options = options_;
  ExitCode = 0;

  const int fieldWidth = static_cast<int>(EditText.size());
  // A negative length counts as an empty content rather than a bad index.
  const int initialLength = std::clamp(static_cast<int>(EditLength), 0, fieldWidth);
  EditSession session(console_, options, EditText.substr(0, static_cast<size_t>(initialLength)),
                      fieldWidth, ClassMask, MustFill);
  session.cursor = (options.startPosition >= 1 && options.startPosition <= fieldWidth)
                       ? options.startPosition
                       : session.Length() + 1;

  Screen& screen = console_.screen();
  const int fieldRow = screen.row();
  const int fieldColumn = screen.column();
  int mode = 0, columns = 0, page = 0;
  GetVideoMode(mode, columns, page);
  int savedVisible = 0, savedStart = 0, savedEnd = 0, cellBottom = 0;
  GetCursorShape(screen, savedVisible, savedStart, savedEnd, cellBottom);

  while (session.exitCode == 0) {
    const std::string& content = session.content();
    const int length = session.Length();
    WriteDirect(screen, content, fieldRow, fieldColumn, FieldAttribute, page, options.fastVideo);
    WriteDirect(screen, std::string(static_cast<size_t>(fieldWidth - length), static_cast<char>(options.padChar)),
                fieldRow, fieldColumn + length, FieldAttribute, page, options.fastVideo);

    // The taller cursor shows insert mode.
    screen.Locate(fieldRow, fieldColumn + session.cursor - 1);
    SetCursorShape(screen, session.cursor <= fieldWidth ? 1 : 0,
                   session.insertMode() ? cellBottom - 3 : cellBottom - 1, cellBottom);

    const PcKey key = console_.ReadKey();
    if (multitaskerPresent_) {
      ReleaseTimeSlice();
      ++timeSlicesReleased_;
    }
    session.Dispatch(key);
  }

  const std::string& content = session.content();
  const int length = session.Length();
  std::string result = content + std::string(static_cast<size_t>(fieldWidth - length), ' ');
  WriteDirect(screen, result, fieldRow, fieldColumn, FieldAttribute, page, options.fastVideo);
  screen.Locate(fieldRow, fieldColumn);
  SetCursorShape(screen, savedVisible, savedStart, savedEnd);

  EditLength = static_cast<int16_t>(length);
  EditText = std::move(result);
  ExitCode = static_cast<int16_t>(session.exitCode);
}

}  // namespace quorbis
