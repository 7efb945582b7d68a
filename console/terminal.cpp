#include "console/terminal.h"

namespace quorbis {

PcKey Console::ReadKey() {
  terminal_.Show(screen_);
  const PcKey key = terminal_.WaitKey();
  NoteKeyPressed(key);
  return key;
}

}  // namespace quorbis
