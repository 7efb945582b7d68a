// PC text attributes in terms of a terminal's colours and video attributes.
//
// The PC palette orders its colours blue-green-red, the terminal's palette
// red-green-blue: PC 1 blue, 3 cyan, 4 red and 6 brown are the terminal's 4,
// 6, 1 and 3. Foregrounds 8-15 are the terminal's bright colours where it has
// 16, and bold where it has only 8. Attribute bit 7 is blink.
#pragma once

#include <cstdint>

namespace quorbis {

// The terminal colour (curses numbering, COLOR_BLACK .. COLOR_WHITE, plus 8
// for the bright ones) of PC colour 0-15.
int TerminalColour(int pcColour);

// How the terminal shows a cell: its colours (the terminal's numbers, or
// DefaultColour: the terminal's own, after an attributes-off) and video
// attributes.
struct Look {
  static constexpr int DefaultColour = -1;
  int foreground = DefaultColour;
  int background = DefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Look&) const = default;
};

class PcColours {
 public:
  enum class Mode {
    Sixteen,  // 16 foregrounds x 8 backgrounds
    Eight,    // 8 x 8, bright foregrounds bold
    None,     // no colours: bold for bright, reverse for a coloured background
  };

  // From the terminal's number of colours and colour pairs (0 for a
  // terminal without colours).
  PcColours(int colours, int pairs);

  Mode mode() const { return mode_; }

  // The look of an attribute byte. PC black is the terminal's black, never
  // its default colour; without colours both colours are the default.
  Look LookOf(uint8_t attribute) const;

 private:
  Mode mode_;
};

}  // namespace quorbis
