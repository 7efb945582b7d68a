// The single-line input editor behind every keyboard entry of the program,
// and the character classes of its filter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "support/char_class.h"

namespace quorbis {

// How an edit ended.
enum class EditExit {
  Enter,    // Enter, or a typed character that filled a field with autoExit (code 13)
  Esc,      // code 27
  Tab,      // TAB in a field with tabExit (code 9)
  Special,  // a key of a field with specialExits; EditResult::scanCode says which
};

// What one field admits and how it behaves, given with each call.
struct FieldOptions {
  int width = 0;           // cells, from the cursor on; column + width stays within the row
  int classMask = 0;       // the character classes that may be typed (low 8 bits)
  bool upperCase = false;  // typed a-z are stored as A-Z
  bool autoExit = false;   // typing the character that fills the field ends the edit
  bool tabExit = false;    // TAB ends the edit
  bool mustFill = false;   // Enter, Esc and TAB end the edit only when the field is full
  // Ctrl-C, Ctrl-R, Ctrl-Q C, Ctrl-Q R and every extended key that is not an
  // editing key end the edit.
  bool specialExits = false;
  bool beepOnRefusal = false;  // bell for a character the class filter refuses
  bool beepWhenFull = false;   // bell for a character refused because the field is full
  char padChar = '_';          // shown in the cells after the content while editing
  int startPosition = 0;       // cursor at entry, 1-based; 0 or past the field: after the content
};

struct EditResult {
  std::string text;  // the content followed by blanks: exactly what the field shows
  int length = 0;    // the content's length
  EditExit exit = EditExit::Enter;
  // For EditExit::Special, the scan code of the key: Ctrl-C, Ctrl-R, Ctrl-Q C
  // and Ctrl-Q R give those of PgDn, PgUp, Ctrl-PgDn and Ctrl-PgUp.
  uint8_t scanCode = 0;

  std::string_view content() const { return std::string_view(text).substr(0, length); }
};

class LineEditor {
 public:
  explicit LineEditor(Console& console) : console_(console) {}

  // Edits `initial` (cut to the field's width) in a field that starts at the
  // cursor, drawn in `attribute`. Insert mode is the keyboard's Insert state,
  // read at entry; Ins and Ctrl-V change it for the fields that follow too.
  EditResult Edit(std::string_view initial, const FieldOptions& field, uint8_t attribute);

 private:
  Console& console_;
};

}  // namespace quorbis
