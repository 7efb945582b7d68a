// What the value of TERM says before any terminfo entry is looked up: whether
// it can name a terminal at all, whether the emulator it names speaks
// xterm's controls (and is drawn with the built-in description when the host
// lacks its entry), and which Debian package holds its entry; and what the
// program says when it cannot draw on the terminal TERM names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbis {

inline constexpr size_t LongestTerminalName = 64;

// 1 to 64 characters, each of A-Z a-z 0-9 . _ + -. Nothing else is looked
// up in the terminfo database, nor shown unescaped.
bool IsTerminalName(std::string_view term);

// The name is that of an emulator that speaks xterm's controls and keys:
// it begins with "xterm-" (but for xterm's emulations of other hardware,
// such as xterm-vt52) or is one of a table (kitty, foot, WezTerm, ...).
bool SpeaksXterm(std::string_view name);

// The Debian package that holds the terminfo entry of `name`, or an empty
// view where none is known.
std::string_view PackageWithEntry(std::string_view name);

// The messages of a TERM the program cannot draw on: what is wrong, and
// what to try.
struct TerminalProblem {
  std::string what;
  std::string hint;
};
TerminalProblem TermNotSet();
// `term` is not a terminal name; it is shown escaped and cut.
TerminalProblem NotATerminalName(std::string_view term);
// The terminfo database has no entry for `name`, and it names no emulator
// that speaks xterm.
TerminalProblem NoEntry(std::string_view name);
// The entry of `name` cannot place the cursor (dumb, a printing terminal).
TerminalProblem CannotPlaceCursor(std::string_view name);

// What is said when the run ends after drawing on terminal `name`, which has
// no entry here, with the built-in description.
std::string DrawnWithBuiltIn(std::string_view name);

}  // namespace quorbis
