// The terminal's control strings as its terminfo entry describes them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/frame_writer.h"

namespace quorbis {

namespace terminfo {
// Capabilities of the loaded entry (setupterm): a string capability or
// nullptr where the terminal has none; a string without its padding delays
// ("$<5>"); a number (0 where absent); a flag.
const char* Capability(const char* name);
std::string Plain(const char* name);
int Number(const char* name);
bool Flag(const char* name);

// Runs `read` with the installed entry `term` loaded; the entry loaded
// before (if any) is the loaded one again afterwards. False, without running
// it, where the database does not know `term`.
bool WithEntry(const std::string& term, const std::function<void()>& read);
}  // namespace terminfo

// The controls of the loaded entry.
TerminalControls ControlsOfTerminal();

// The controls of terminal type `term` from the terminfo database, or
// nothing where the database does not know it. The entry loaded before (if
// any) stays the loaded one.
std::optional<TerminalControls> ControlsOfTerminalType(const std::string& term);

}  // namespace quorbis
