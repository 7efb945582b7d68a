// A description of xterm-256color built into the program, for the terminal
// emulators that speak its controls (kitty, foot, WezTerm, ...) on a host
// that lacks their own terminfo entry: the capabilities the program reads,
// as xterm-256color's entry holds them.
#pragma once

#include "console/terminfo_controls.h"

namespace quorbis {

// The name of the entry it stands for.
inline constexpr const char* BuiltInTerminalType = "xterm-256color";

const TerminalDescription& BuiltInXterm256Color();

}  // namespace quorbis
