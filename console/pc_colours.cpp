#include "console/pc_colours.h"

namespace quorbis {

namespace {
// PC colour 0-7 -> terminal colour: black, blue, green, cyan, red, magenta,
// brown, light grey.
constexpr int kTerminalOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

int TerminalColour(int pcColour) {
  pcColour &= 15;
  return kTerminalOf[pcColour & 7] + (pcColour & 8);
}

PcColours::PcColours(int colours, int pairs) {
  // Every foreground with every background must be shown at once: 128
  // combinations beside the terminal's default pair, or 64 when the bright
  // ones are bold (the default pair is then light grey on black).
  if (colours >= 16 && pairs >= 129) {
    mode_ = Mode::Sixteen;
  } else if (colours >= 8 && pairs >= 64) {
    mode_ = Mode::Eight;
  } else {
    mode_ = Mode::None;
  }
}

Look PcColours::LookOf(uint8_t attribute) const {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  Look look;
  look.blink = (attribute & 0x80) != 0;
  switch (mode_) {
    case Mode::Sixteen:
      look.foreground = TerminalColour(foreground);
      look.background = TerminalColour(background);
      break;
    case Mode::Eight:
      look.foreground = TerminalColour(foreground & 7);
      look.background = TerminalColour(background);
      look.bold = foreground >= 8;
      break;
    case Mode::None:
      look.bold = foreground >= 8;
      look.reverse = background != 0;
      break;
  }
  return look;
}

}  // namespace quorbis
