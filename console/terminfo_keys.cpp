/*
 * Collects the strings of the capabilities that TerminfoKeys() lists, under their capability
 * names, from the current entry or one borrowed through WithEntry.
 */
#include "console/terminfo_keys.h"

#include "console/terminfo_controls.h"

namespace quorbis {

KeyStrings KeyStringsOfLoadedEntry() {
  KeyStrings strings;
  for (const TerminfoKey& named : TerminfoKeys()) {
    // A key the terminal lacks is left out of the map.
    if (const char* value = terminfo::Capability(named.capability)) {
      strings.emplace(named.capability, value);
    }
  }
  return strings;
}

std::optional<KeyStrings> KeyStringsOfEntry(const std::string& term) {
  std::optional<KeyStrings> strings;
  terminfo::WithEntry(term, [&] { strings = KeyStringsOfLoadedEntry(); });
  return strings;
}

}  // namespace quorbis
