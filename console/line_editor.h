// The single-line input editor behind every keyboard entry of the program,
// with its option store and character classes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "record/char_class.h"

namespace quorbis {

// 1-based position of the first byte whose class is in the low 8 bits of
// `mask`, 0 when none (or the text is empty).
int FindClassChar(std::string_view text, int mask, int& position);

// The nine options every caller sets just before its call; they keep their
// values from one call to the next.
struct EditorOptions {
  uint8_t padChar = '_';
  int specialExits = 0;
  int beepOnRefusal = 0;
  int beepWhenFull = 0;
  int fastVideo = 0;
  int startPosition = 0;
  int autoExit = 0;
  int upperCase = 0;
  int tabExit = 0;
};

class LineEditor {
 public:
  LineEditor(Console& console, bool multitaskerPresent)
      : console_(console), multitaskerPresent_(multitaskerPresent) {}

  void SetEditorStyle(std::string_view padText, int specialExits, int beepOnRefusal,
                      int beepWhenFull, int fastVideo);
  void SetEditorEntry(int startPosition, int autoExit);
  void SetEditorKeys(int upperCase, int tabExit);
  void GetEditorStyle(std::string& padText, int& specialExits, int& beepOnRefusal,
                      int& beepWhenFull, int& fastVideo) const;
  void GetEditorEntry(int& startPosition, int& autoExit) const;
  void GetEditorKeys(int& upperCase, int& tabExit) const;

  // Edits EditText in a field that starts at the cursor and is as wide as
  // EditText. On return EditText keeps its length (content, then blanks),
  // EditLength is the content's length and ExitCode tells how the edit ended
  // (13 Enter or auto exit, 27 Esc, 9 TAB, negative for special exits).
  void Edit(std::string& EditText, int16_t& EditLength, int16_t ClassMask, bool MustFill,
            uint8_t FieldAttribute, int16_t& ExitCode);

  Console& console() { return console_; }
  // How often Edit gave the time slice away (once after every key it read
  // while a multitasker is present).
  int timeSlicesReleased() const { return timeSlicesReleased_; }

 private:
  Console& console_;
  bool multitaskerPresent_;
  EditorOptions options_;
  int timeSlicesReleased_ = 0;
};

}  // namespace quorbis
