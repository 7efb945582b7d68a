#include "console/terminal_looks.h"

#include "console/frame_writer.h"

namespace quorbis {

namespace {

// A look as a small number, for finding equal looks quickly.
size_t KeyOf(const Look& look) {
  return static_cast<size_t>((look.foreground + 1) | (look.background + 1) << 5 | look.bold << 10 |
                             look.blink << 11 | look.reverse << 12);
}

}  // namespace

TerminalLooks::TerminalLooks(const TerminalControls& controls) {
  const PcColours colours = controls.foreground && controls.background
                                ? PcColours(controls.colours, controls.pairs)
                                : PcColours(0, 0);
  mode_ = colours.mode();
  // An attribute that cannot be turned off again is never turned on.
  const bool canTurnOff = !controls.attributesOff.empty();
  std::array<int16_t, 1 << 13> firstOfLook, firstOfBlank;
  firstOfLook.fill(-1);
  firstOfBlank.fill(-1);
  for (int attribute = 0; attribute < 256; ++attribute) {
    Look look = colours.LookOf(static_cast<uint8_t>(attribute));
    look.bold = look.bold && canTurnOff && !controls.bold.empty();
    look.blink = look.blink && canTurnOff && !controls.blink.empty();
    look.reverse = look.reverse && canTurnOff && !controls.reverse.empty();
    looks_[attribute] = look;
    Look blank = look;
    if (!blank.reverse) {
      blank.foreground = Look::DefaultColour;
      blank.bold = false;
    }
    int16_t& sameLook = firstOfLook[KeyOf(look)];
    int16_t& sameBlank = firstOfBlank[KeyOf(blank)];
    if (sameLook < 0) sameLook = static_cast<int16_t>(attribute);
    if (sameBlank < 0) sameBlank = static_cast<int16_t>(attribute);
    lookClass_[attribute] = static_cast<uint8_t>(sameLook);
    blankClass_[attribute] = static_cast<uint8_t>(sameBlank);
    erasable_[attribute] = !look.blink && !look.reverse;
    if (defaultAttribute_ < 0 && look == Look{}) defaultAttribute_ = attribute;
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    Look erased = looks_[attribute];
    erased.bold = erased.blink = erased.reverse = false;
    const int16_t same = firstOfLook[KeyOf(erased)];
    erased_[attribute] = static_cast<uint8_t>(same >= 0 ? same : attribute);
  }
  // An erase blanks in the current background where the terminal says so;
  // without colours every erased cell looks like any unreversed blank.
  canErase_ = (!controls.clearToLineEnd.empty() || controls.eraseCharacters) &&
              (controls.backgroundErase || mode_ == PcColours::Mode::None);
}

}  // namespace quorbis
