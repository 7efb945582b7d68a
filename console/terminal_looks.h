// How a terminal shows each of the 256 attribute bytes: its look, with what
// the terminal cannot show (or cannot turn off again) left off, and which
// attributes look alike on a glyph, on a blank, and after an erase.
#pragma once

#include <array>
#include <cstdint>

#include "console/pc_colours.h"

namespace quorbis {

struct TerminalControls;

class TerminalLooks {
 public:
  explicit TerminalLooks(const TerminalControls& controls);

  PcColours::Mode mode() const { return mode_; }
  const Look& LookOf(uint8_t attribute) const { return looks_[attribute]; }

  // The first attribute of the same look: equal for attributes that look
  // the same on any glyph.
  uint8_t LookClass(uint8_t attribute) const { return lookClass_[attribute]; }
  // The same for a blank, which shows its background (and blinking, and
  // reverse), but no foreground nor bold unless reversed.
  uint8_t BlankClass(uint8_t attribute) const { return blankClass_[attribute]; }
  // An erase in this look leaves blanks that look as in it.
  bool Erasable(uint8_t attribute) const { return erasable_[attribute]; }
  // What an erased cell shows: the colours of the look it was erased in,
  // without its attributes.
  uint8_t Erased(uint8_t attribute) const { return erased_[attribute]; }
  // An attribute shown in the terminal's own look (after an attributes-off),
  // or -1 where none is (PC black is never the terminal's default colour).
  int DefaultAttribute() const { return defaultAttribute_; }
  // The terminal can erase cells so that they show as a blank in a look.
  bool canErase() const { return canErase_; }

 private:
  PcColours::Mode mode_;
  std::array<Look, 256> looks_;
  std::array<uint8_t, 256> lookClass_{}, blankClass_{}, erased_{};
  std::array<bool, 256> erasable_{};
  int defaultAttribute_ = -1;
  bool canErase_ = false;
};

}  // namespace quorbis
