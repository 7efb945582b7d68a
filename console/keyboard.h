// PC keys and the keyboard's toggle states.
#pragma once

#include <cstdint>

namespace quorbis {

// A character code 1-255, or an extended key with its PC scan code.
struct PcKey {
  bool extended = false;
  uint8_t code = 0;
  bool operator==(const PcKey&) const = default;

  static constexpr PcKey Char(uint8_t code) { return {false, code}; }
  static constexpr PcKey Extended(uint8_t scanCode) { return {true, scanCode}; }
};

namespace Scan {
inline constexpr uint8_t ShiftTab = 15, F1 = 59, F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75,
                         Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83,
                         CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118,
                         CtrlHome = 119, F11 = 133, F12 = 134, CtrlPgUp = 132;
}

// The four toggle states of the keyboard. Insert is where the line editor
// takes its insert mode from (at entry and on Ins) and where Ctrl-V puts it,
// so a mode set in one field holds in the next.
struct ShiftStates {
  bool insert = false;
  bool capsLock = false;
  bool numLock = false;
  bool scrollLock = false;
  bool operator==(const ShiftStates&) const = default;
};

// The keyboard's toggle states. They belong to the keyboard, not to any one
// call or field, so they live as long as the Console that owns the keyboard.
class Keyboard {
 public:
  const ShiftStates& shiftStates() const { return states_; }
  void SetShiftStates(const ShiftStates& states) { states_ = states; }

  // What the keyboard does when a key is pressed, before it is delivered:
  // every Ins flips the Insert state, whatever the program then makes of it.
  void NoteKeyPressed(const PcKey& key);

 private:
  ShiftStates states_;
};

}  // namespace quorbis
