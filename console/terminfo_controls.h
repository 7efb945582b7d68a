// Terminal descriptions, and the terminal's control strings as its
// description gives them. A description is the terminfo entry setupterm
// loaded or one built into the program (xterm_description.h); both answer
// by capability name, in terminfo's own notation, so that everything the
// terminal is sent is made the same way from either.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/frame_writer.h"

namespace quorbis {

class TerminalDescription {
 public:
  virtual ~TerminalDescription() = default;
  // A string capability as the entry holds it (parameters still in
  // terminfo's %p notation, padding delays "$<5>" included), or nullptr
  // where the terminal has none.
  virtual const char* String(const char* name) const = 0;
  // A number (0 where absent); a flag.
  virtual int Number(const char* name) const = 0;
  virtual bool Flag(const char* name) const = 0;
};

// The terminfo entry setupterm loaded last, read as it is at each call.
const TerminalDescription& LoadedEntry();

namespace terminfo {
// Runs `read` with the installed entry `term` loaded; the entry loaded
// before (if any) is the loaded one again afterwards. False, without running
// it, where the database does not know `term`.
bool WithEntry(const std::string& term, const std::function<void()>& read);
}  // namespace terminfo

// A string capability without its padding delays ("$<5>"), which only slow
// terminals on serial lines ever needed; empty where there is none.
std::string Plain(const TerminalDescription& description, const char* name);

// The controls of a description.
TerminalControls ControlsOf(const TerminalDescription& description);

// The controls of terminal type `term` from the terminfo database, or
// nothing where the database does not know it. The entry loaded before (if
// any) stays the loaded one.
std::optional<TerminalControls> ControlsOfTerminalType(const std::string& term);

}  // namespace quorbis
