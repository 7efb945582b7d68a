/*
 * Flips the Insert state on Ins, not on character 82, 'R'.
 */
#include "console/keyboard.h"

namespace quorbis {

void Keyboard::NoteKeyPressed(const PcKey& key) {
  if (key.extended && key.code == Scan::Ins) states_.insert = !states_.insert;
}

}  // namespace quorbis
