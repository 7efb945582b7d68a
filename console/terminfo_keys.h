// The key strings of terminal descriptions: of the terminal the program runs
// on (the entry setupterm loaded, or the built-in description), and of any
// installed entry by its name, so that a test can check what each terminal
// type's keys decode to.
#pragma once

#include <optional>
#include <string>

#include "console/key_decoder.h"
#include "console/terminfo_controls.h"

namespace quorbis {

// What the description gives for the capabilities of TerminfoKeys().
KeyStrings KeyStringsOf(const TerminalDescription& description);

// The same for the installed entry named `term`, or nullopt when no such
// entry is installed. The entry loaded before, if any, stays the loaded one.
std::optional<KeyStrings> KeyStringsOfEntry(const std::string& term);

}  // namespace quorbis
