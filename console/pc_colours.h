// PC text attributes in terms of a curses terminal's colours.
//
// The PC palette orders its colours blue-green-red, the terminal's palette
// red-green-blue: PC 1 blue, 3 cyan, 4 red and 6 brown are the terminal's 4,
// 6, 1 and 3. Foregrounds 8-15 are the terminal's bright colours where it has
// 16, and bold where it has only 8. Attribute bit 7 is blink.
#pragma once

#include <cstdint>
#include <vector>

namespace quorbis {

// The terminal colour (curses numbering, COLOR_BLACK .. COLOR_WHITE, plus 8
// for the bright ones) of PC colour 0-15.
int TerminalColour(int pcColour);

struct ColourPair {
  short number;
  short foreground;  // curses colour numbers, never the default colour -1
  short background;
};

// What one attribute byte becomes: a colour pair and the three video
// attributes that the pair cannot express.
struct CellLook {
  short pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};

class PcColours {
 public:
  enum class Mode {
    Sixteen,  // 16 foregrounds x 8 backgrounds, pairs 1-128
    Eight,    // 8 x 8, bright foregrounds bold, pairs 0-63 (0 is light grey on black)
    None,     // no colours: bold for bright, reverse for a coloured background
  };

  // From the terminal's COLORS and COLOR_PAIRS (0 for a terminal without
  // colours).
  PcColours(int colours, int pairs);

  Mode mode() const { return mode_; }

  // The pairs to define once at start. In Eight mode pair 0 is included: it
  // has to be made light grey on black (assume_default_colors), because
  // terminals with 8 colours have only 64 pairs and pair 0 is one of them.
  std::vector<ColourPair> Pairs() const;

  CellLook Look(uint8_t attribute) const;

 private:
  short PairOf(int foreground, int background) const;

  Mode mode_;
};

}  // namespace quorbis
