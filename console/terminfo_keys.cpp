#include "console/terminfo_keys.h"

// After our own headers: the terminfo header's capability macros (columns,
// lines, bell) would rewrite names in them.
#include <curses.h>
#include <term.h>

#include <unistd.h>

namespace quorbis {

KeyStrings KeyStringsOfLoadedEntry() {
  KeyStrings strings;
  for (const TerminfoKey& named : TerminfoKeys()) {
    const char* value = tigetstr(named.capability);
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) {
      strings.emplace(named.capability, value);
    }
  }
  return strings;
}

std::optional<KeyStrings> KeyStringsOfEntry(const std::string& term) {
  TERMINAL* previous = cur_term;
  int found = 0;
  // setupterm only asks the descriptor for the window size and modes.
  if (setupterm(term.c_str(), STDERR_FILENO, &found) != OK) {
    set_curterm(previous);
    return std::nullopt;
  }
  KeyStrings strings = KeyStringsOfLoadedEntry();
  TERMINAL* loaded = set_curterm(previous);
  if (loaded != previous) del_curterm(loaded);
  return strings;
}

}  // namespace quorbis
