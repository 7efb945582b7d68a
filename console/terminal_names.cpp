/*
 * Judges the text of TERM alone and words the messages that follow from it. The answers come from
 * constant tables, compared exactly and with regard to case, plus a few prefix and suffix rules;
 * nothing here reads the environment or the terminfo database, or keeps state. TtyTerminal::Open
 * checks the form of the name first, then asks terminfo for the entry. Where there is none,
 * SpeaksXterm decides between going on with the note of DrawnWithBuiltIn and giving up with
 * NoEntry; both of these use PackageWithEntry for their advice.
 */
#include "console/terminal_names.h"

#include <algorithm>

#include "console/xterm_description.h"
#include "support/printable_text.h"

namespace quorbis {

namespace {

// Emulators that speak xterm's controls under a name of their own (and the
// same with "-direct", their form for direct colours).
constexpr std::string_view kXtermEmulators[] = {
    "alacritty", "contour", "contour-latest", "foot", "foot-extra", "ghostty",
    "iterm2",    "kitty",   "mintty",         "rio",  "wezterm",
};
constexpr std::string_view kDirectColours = "-direct";

// Names under "xterm-" of xterm emulating other hardware (its VT52, HP, Sun
// or SCO keyboards), sending 8-bit controls, or drawing without colours.
constexpr std::string_view kOtherHardware[] = {
    "xterm-8bit", "xterm-hp", "xterm-mono", "xterm-sco", "xterm-sun", "xterm-vt52",
};

// The views in a row point at string literals, so the package name handed out by PackageWithEntry
// stays valid for the whole run.
struct EntryPackage {
  std::string_view name;
  bool family;  // also "name-..." (putty-256color for putty)
  std::string_view package;
};

// Where Debian keeps the entries of the terminals sysops reach a host with,
// beyond ncurses-base.
constexpr EntryPackage kEntryPackages[] = {
    {"xterm-kitty", false, "kitty-terminfo"},
    {"foot", false, "foot-terminfo"},
    {"foot-direct", false, "foot-terminfo"},
    {"alacritty", true, "ncurses-term"},
    {"gnome", true, "ncurses-term"},
    {"hterm", true, "ncurses-term"},
    {"iterm2", true, "ncurses-term"},
    {"kitty", true, "ncurses-term"},
    {"konsole", true, "ncurses-term"},
    {"mintty", true, "ncurses-term"},
    {"ms-terminal", false, "ncurses-term"},
    {"putty", true, "ncurses-term"},
    {"st", true, "ncurses-term"},
    {"terminator", false, "ncurses-term"},
    {"termite", false, "ncurses-term"},
    {"vte", true, "ncurses-term"},
    {"xterm-16color", false, "ncurses-term"},
    {"xterm-88color", false, "ncurses-term"},
    {"xterm-8bit", false, "ncurses-term"},
    {"xterm-direct", true, "ncurses-term"},
    {"xterm-direct16", false, "ncurses-term"},
    {"xterm-direct256", false, "ncurses-term"},
    {"xterm-hp", false, "ncurses-term"},
    {"xterm-new", false, "ncurses-term"},
    {"xterm-sco", false, "ncurses-term"},
    {"xterm-sun", false, "ncurses-term"},
    {"xterm-utf8", false, "ncurses-term"},
    {"xterm-vt52", false, "ncurses-term"},
};

template <typename Table>
bool Holds(const Table& table, std::string_view name) {
  return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

// Plain range comparisons keep the locale out of the answer; '/' and bytes beyond ASCII are
// refused.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '+' || c == '-';
}

constexpr std::string_view kTry = "Try TERM=xterm-256color";

}  // namespace

// The test for an empty name is needed because all_of is true of an empty range.
bool IsTerminalName(std::string_view term) {
  return !term.empty() && term.size() <= LongestTerminalName &&
         std::all_of(term.begin(), term.end(), IsNameCharacter);
}

bool SpeaksXterm(std::string_view name) {
  // "xterm-" is six characters, so the bare prefix falls through and is found in no table, as is
  // plain "xterm".
  if (name.starts_with("xterm-") && name.size() > 6) return !Holds(kOtherHardware, name);
  // "foot-direct" is looked up as "foot", so the table needs no second row for it.
  if (name.ends_with(kDirectColours)) name.remove_suffix(kDirectColours.size());
  return Holds(kXtermEmulators, name);
}

std::string_view PackageWithEntry(std::string_view name) {
  for (const EntryPackage& entry : kEntryPackages) {
    if (name == entry.name) return entry.package;
    // The hyphen must follow at once: "putty-256color" has it at index 5 and belongs to putty,
    // while "xterm-direct16" has '1' at index 12 and so needs a row of its own.
    if (entry.family && name.starts_with(entry.name) && name.size() > entry.name.size() &&
        name[entry.name.size()] == '-') {
      return entry.package;
    }
  }
  return {};
}

TerminalProblem TermNotSet() {
  return {"TERM is not set, so the type of this terminal is unknown",
          "Set TERM to the terminal's type: TERM=xterm-256color suits most terminal emulators, "
          "TERM=linux the Linux console."};
}

TerminalProblem NotATerminalName(std::string_view term) {
  // This text failed IsTerminalName, so it may have any length and hold control characters. The "1
  // to 64" in the hint is written out and must change along with LongestTerminalName.
  return {"unknown terminal type '" + Printable(term, LongestTerminalName) + "'",
          std::string(kTry) + " (a terminal type is 1 to 64 letters, digits and . _ + -)."};
}

TerminalProblem NoEntry(std::string_view name) {
  const std::string_view package = PackageWithEntry(name);
  const std::string shown = Printable(name);
  if (package.empty()) {
    return {"unknown terminal type '" + shown + "'",
            std::string(kTry) + " (or install the terminfo entry for " + shown + ")."};
  }
  return {"unknown terminal type '" + shown + "'",
          std::string(kTry) + " (or install " + std::string(package) +
              ", which holds the terminfo entry for " + shown + ")."};
}

TerminalProblem CannotPlaceCursor(std::string_view name) {
  return {"terminal type '" + Printable(name) + "' cannot place the cursor",
          "The editor needs a terminal that can; the command-line tools need none: "
          "quorbis check, export, import, set, diff, restore."};
}

std::string DrawnWithBuiltIn(std::string_view name) {
  const std::string_view package = PackageWithEntry(name);
  const std::string shown = Printable(name);
  // "kitty" has a package and gets the advice to install ncurses-term; "ghostty" has no row and
  // gets the infocmp command, where HOST is for the reader to fill in.
  const std::string how = package.empty()
                              ? "infocmp -x " + shown +
                                    " | ssh HOST tic -x - copies the exact entry from the " +
                                    "terminal's machine"
                              : "install " + std::string(package) + " for the exact entry";
  return "no terminfo entry for " + shown + " here; drawn as " + BuiltInTerminalType + " (" + how +
         ")";
}

}  // namespace quorbis
