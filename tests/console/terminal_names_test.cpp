/*
 * Checks the functions that judge a terminal's name and word the messages about it, by running
 * each over a table of inputs and expected results. The functions take the name as an argument and
 * the tests set no environment variable, so the results compared here don't depend on the terminal
 * the tests run in. The message texts are compared whole, so a change of wording must be made here
 * too.
 */
#include "console/terminal_names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/printable_text.h"

namespace quorbis {
namespace {

// Length and characters both count: 64 letters pass and 65 fail, and the empty name fails. Letters
// means ASCII letters, so the two UTF-8 bytes that end the last case are refused, as are a slash,
// a space, a newline and an escape sequence.
TEST(TerminalNamesTest, OnlyShortNamesOfPlainCharactersNameATerminal) {
  const struct {
    std::string term;
    bool name;
  } cases[] = {
      {"xterm-256color", true},        {"screen.xterm-256color", true},
      {"xterm+256color", true},        {"st_0.8", true},
      {std::string(64, 'a'), true},    {std::string(65, 'a'), false},
      {std::string(5000, 'a'), false}, {"", false},
      {"x\x1b]2;OWNED\a", false},      {"xterm 256color", false},
      {"../../tmp/evil", false},       {"xterm\n", false},
      {"caf\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTerminalName(c.term), c.name) << Printable(c.term, 70);
}

// A shared prefix is not enough: xterm-mono, xterm-vt52 and xterm-8bit are refused, as is
// foot-extra2 beside foot-extra. A -direct ending counts only after a name that is itself
// accepted, so kitty-direct passes while putty-direct and a bare -direct do not. Plain xterm is
// refused too.
TEST(TerminalNamesTest, XtermCompatibleEmulatorsAreKnownByName) {
  const struct {
    const char* name;
    bool xterm;
  } cases[] = {
      {"xterm-kitty", true},  {"xterm-ghostty", true},
      {"xterm-direct", true}, {"xterm-16color", true},
      {"kitty", true},        {"ghostty", true},
      {"wezterm", true},      {"foot", true},
      {"foot-extra", true},   {"alacritty", true},
      {"contour", true},      {"rio", true},
      {"xterm-mono", false},  {"xterm-vt52", false},
      {"xterm-8bit", false},  {"xterm-", false},
      {"xterm", false},       {"xtermz", false},
      {"putty", false},       {"vt100", false},
      {"dumb", false},        {"linux", false},
      {"foot-extra2", false}, {"wezterm-256color", false},
      {"kitty-direct", true}, {"foot-extra-direct", true},
      {"-direct", false},     {"putty-direct", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SpeaksXterm(c.name), c.xterm) << c.name;
}

// An empty result means there is no package to suggest, which is separate from being
// xterm-compatible: wezterm is accepted by SpeaksXterm yet has none. The case stx guards against
// matching st as a bare prefix.
TEST(TerminalNamesTest, NamesThePackageThatHoldsTheEntry) {
  const struct {
    const char* name;
    const char* package;
  } cases[] = {
      {"xterm-kitty", "kitty-terminfo"},
      {"foot", "foot-terminfo"},
      {"foot-direct", "foot-terminfo"},
      {"kitty", "ncurses-term"},
      {"putty", "ncurses-term"},
      {"putty-256color", "ncurses-term"},
      {"st-256color", "ncurses-term"},
      {"alacritty", "ncurses-term"},
      {"xterm-16color", "ncurses-term"},
      {"xterm-direct256", "ncurses-term"},
      {"xterm-ghostty", ""},
      {"wezterm", ""},
      {"stx", ""},
      {"no-such-terminal", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PackageWithEntry(c.name), c.package) << c.name;
}

// A refused name is quoted with its control characters escaped and cut after 64 characters, so
// 5000 letters give 64 and three dots. NoEntry names a package only where PackageWithEntry has
// one, as for putty.
TEST(TerminalNamesTest, MessagesSayWhatIsWrongAndWhatToTry) {
  const struct {
    TerminalProblem problem;
    std::string what;
    std::string hint;
  } cases[] = {
      {TermNotSet(), "TERM is not set, so the type of this terminal is unknown",
       "Set TERM to the terminal's type: TERM=xterm-256color suits most terminal emulators, "
       "TERM=linux the Linux console."},
      {NotATerminalName("x\x1b]2;OWNED\a"), "unknown terminal type 'x\\u001B]2;OWNED\\u0007'",
       "Try TERM=xterm-256color (a terminal type is 1 to 64 letters, digits and . _ + -)."},
      {NotATerminalName(std::string(5000, 'a')),
       "unknown terminal type '" + std::string(64, 'a') + "...'",
       "Try TERM=xterm-256color (a terminal type is 1 to 64 letters, digits and . _ + -)."},
      {NoEntry("no-such-terminal"), "unknown terminal type 'no-such-terminal'",
       "Try TERM=xterm-256color (or install the terminfo entry for no-such-terminal)."},
      {NoEntry("putty"), "unknown terminal type 'putty'",
       "Try TERM=xterm-256color (or install ncurses-term, which holds the terminfo entry for "
       "putty)."},
      {CannotPlaceCursor("dumb"), "terminal type 'dumb' cannot place the cursor",
       "The editor needs a terminal that can; the command-line tools need none: quorbis check, "
       "export, import, set, diff, restore."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.problem.what, c.what);
    EXPECT_EQ(c.problem.hint, c.hint);
  }
}

// Both forms of the advice are covered: a package to install, or, where none is known, copying the
// entry from the terminal's own machine.
TEST(TerminalNamesTest, TheNoteAfterADrawingWithTheBuiltInDescriptionSaysHowToGetTheEntry) {
  EXPECT_EQ(DrawnWithBuiltIn("xterm-kitty"),
            "no terminfo entry for xterm-kitty here; drawn as xterm-256color (install "
            "kitty-terminfo for the exact entry)");
  EXPECT_EQ(DrawnWithBuiltIn("wezterm"),
            "no terminfo entry for wezterm here; drawn as xterm-256color (infocmp -x wezterm | "
            "ssh HOST tic -x - copies the exact entry from the terminal's machine)");
}

}  // namespace
}  // namespace quorbis
