#include "console/pc_colours.h"

namespace quorbis {

namespace {
// PC colour 0-7 -> terminal colour: black, blue, green, cyan, red, magenta,
// brown, light grey.
constexpr short kTerminalOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kLightGrey = 7;
}  // namespace

int TerminalColour(int pcColour) {
  pcColour &= 15;
  return kTerminalOf[pcColour & 7] + (pcColour & 8);
}

PcColours::PcColours(int colours, int pairs) {
  if (colours >= 16 && pairs >= 129) {
    mode_ = Mode::Sixteen;
  } else if (colours >= 8 && pairs >= 64) {
    mode_ = Mode::Eight;
  } else {
    mode_ = Mode::None;
  }
}

short PcColours::PairOf(int foreground, int background) const {
  if (mode_ == Mode::Sixteen) return static_cast<short>(1 + background * 16 + foreground);
  // Eight: light grey on black, the most common cell, takes pair 0 and black
  // on black takes its slot 7.
  int pair = background * 8 + foreground;
  if (pair == kLightGrey) return 0;
  if (pair == 0) return kLightGrey;
  return static_cast<short>(pair);
}

std::vector<ColourPair> PcColours::Pairs() const {
  std::vector<ColourPair> pairs;
  if (mode_ == Mode::None) return pairs;
  int foregrounds = mode_ == Mode::Sixteen ? 16 : 8;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      pairs.push_back({PairOf(foreground, background),
                       static_cast<short>(TerminalColour(foreground)),
                       static_cast<short>(TerminalColour(background))});
    }
  }
  return pairs;
}

CellLook PcColours::Look(uint8_t attribute) const {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  CellLook look;
  look.blink = (attribute & 0x80) != 0;
  switch (mode_) {
    case Mode::Sixteen:
      look.pair = PairOf(foreground, background);
      break;
    case Mode::Eight:
      look.pair = PairOf(foreground & 7, background);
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
