#include "console/keyboard.h"

namespace quorbis {

namespace {

// The keyboard's toggle states outlive every call and every field, as the PC
// keyboard's own flags do; this is the one process-wide mutable state.
ShiftStates toggleStates;

}  // namespace

ShiftStates GetShiftStates() { return toggleStates; }

void SetShiftStates(const ShiftStates& states) { toggleStates = states; }

void NoteKeyPressed(const PcKey& key) {
  if (key.extended && key.code == Scan::Ins) toggleStates.insert = !toggleStates.insert;
}

}  // namespace quorbis
