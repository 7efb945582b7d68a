// The sixteen colours of the PC text palette, by the numbers the program's
// screens are described in (foreground 0-15, background 0-7 or 0-15).
#pragma once

namespace quorbis {

enum PcColour : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

}  // namespace quorbis
