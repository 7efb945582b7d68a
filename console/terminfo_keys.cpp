/*
 * Gathers the key strings of a description, or of an installed entry loaded for the moment, by
 * asking for each capability of TerminfoKeys().
 */
#include "console/terminfo_keys.h"

namespace quorbis {

KeyStrings KeyStringsOf(const TerminalDescription& description) {
  KeyStrings strings;
  for (const TerminfoKey& named : TerminfoKeys()) {
    // Only null is skipped; an empty string would be passed on.
    if (const char* value = description.String(named.capability)) {
      strings.emplace(named.capability, value);
    }
  }
  return strings;
}

std::optional<KeyStrings> KeyStringsOfEntry(const std::string& term) {
  std::optional<KeyStrings> strings;
  terminfo::WithEntry(term, [&] { strings = KeyStringsOf(LoadedEntry()); });
  return strings;
}

}  // namespace quorbis
