/*
 * Draws before blocking for a key, and turns a waiting signal into an exception that unwinds the
 * run.
 */
#include "console/terminal.h"

namespace quorbis {

PcKey Console::ReadKey() {
  terminal_.Show(screen_);
  const PcKey key = terminal_.WaitKey();
  keyboard_.NoteKeyPressed(key);
  return key;
}

void Console::EndIfSignalled() const {
  if (const int signal = terminal_.PendingSignal()) throw SignalExit{signal};
}

}  // namespace quorbis
