// The character classes of the line editor's class masks. A sysop can type a
// byte into a field when the byte's class is in the field's mask; masks add
// classes up (5: letters and symbols).
#pragma once

#include <cstdint>

namespace quorbis {

inline constexpr int ClassLetter = 1;   // A-Z and a-z
inline constexpr int ClassDigit = 2;    // 0-9
inline constexpr int ClassSymbol = 4;   // every other printable ASCII character
inline constexpr int ClassControl = 8;  // 0-31 and 127
inline constexpr int ClassHigh = 16;    // 128-255
inline constexpr int ClassSpace = 32;   // the blank

constexpr int CharClass(uint8_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) return ClassLetter;
  if (code >= '0' && code <= '9') return ClassDigit;
  if (code == ' ') return ClassSpace;
  if (code < 32 || code == 127) return ClassControl;
  if (code >= 128) return ClassHigh;
  return ClassSymbol;
}

// True when a field of class mask `mask` (its low 8 bits) lets a sysop type `code`.
constexpr bool Typable(uint8_t code, int mask) { return (CharClass(code) & mask & 0xFF) != 0; }

}  // namespace quorbis
