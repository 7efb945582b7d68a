/*
 * Turns the terminfo entry that curses holds as its process-wide current one into a
 * TerminalControls of strings, numbers, flags and functions. What the entry lacks comes out as an
 * empty string, an empty function, 0 or false, which is what users of the struct must test for. An
 * entry has to be loaded before ControlsOfTerminal runs; ControlsOfTerminalType borrows another
 * through WithEntry, which puts the former one back.
 */
#include "console/terminfo_controls.h"

// After our own headers: the terminfo header's capability macros (columns,
// lines, bell) would rewrite names in them.
#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace quorbis {

namespace terminfo {

namespace {

// A control string as it is meant, without its padding delays ("$<5>"),
// which only slow terminals on serial lines ever needed.
std::string WithoutPadding(const char* capability) {
  std::string text;
  if (capability == nullptr) return text;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      // A "$<" with no closing ">" is kept as ordinary text.
      if (end != nullptr) {
        // Stops on the ">" itself, as the loop's own step moves past it: "ab$<5>c" gives "abc".
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

}  // namespace

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers -1 for a name that is no string capability and null for an absent one;
  // callers see nullptr for both.
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

std::string Plain(const char* name) { return WithoutPadding(Capability(name)); }

int Number(const char* name) {
  int value = tigetnum(name);
  // Both of tigetnum's negative answers, absent and not a number, become 0.
  return value < 0 ? 0 : value;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

namespace {

// A control with one or two numbers, or an empty function when the terminal
// has none.
std::function<std::string(int)> WithNumber(const char* name) {
  const char* capability = Capability(name);
  if (capability == nullptr || *capability == '\0') return {};
  // The function owns a copy, because the entry's string is freed with the entry and WithEntry
  // deletes a borrowed one before its controls are used.
  std::string pattern = capability;
  // tiparm returns a buffer that its next call reuses; WithoutPadding copies the result out of it.
  return [pattern](int n) { return WithoutPadding(tiparm(pattern.c_str(), n)); };
}

std::function<std::string(int, int)> WithTwoNumbers(const char* name) {
  const char* capability = Capability(name);
  if (capability == nullptr || *capability == '\0') return {};
  std::string pattern = capability;
  return [pattern](int a, int b) { return WithoutPadding(tiparm(pattern.c_str(), a, b)); };
}

}  // namespace

bool WithEntry(const std::string& term, const std::function<void()>& read) {
  TERMINAL* loaded = cur_term;
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  // Given a place for its status, setupterm returns an error for an unknown terminal; given null
  // it would print a message and exit the process.
  int found = 0;
  // setupterm makes the new entry the loaded one; it is given back below.
  bool known = setupterm(term.c_str(), fd, &found) == OK;
  if (known) {
    read();
    // set_curterm returns the entry it replaces, so the former one is current again before the
    // borrowed one is freed.
    del_curterm(set_curterm(loaded));
  } else {
    set_curterm(loaded);
  }
  if (fd >= 0) close(fd);
  return known;
}

}  // namespace terminfo

TerminalControls ControlsOfTerminal() {
  using namespace terminfo;
  TerminalControls controls;
  controls.cursorAddress = WithTwoNumbers("cup");
  controls.columnAddress = WithNumber("hpa");
  controls.rowAddress = WithNumber("vpa");
  controls.cursorRight = WithNumber("cuf");
  controls.cursorLeft = WithNumber("cub");
  controls.cursorDown = WithNumber("cud");
  controls.cursorUp = WithNumber("cuu");
  controls.cursorRightOne = Plain("cuf1");
  controls.cursorLeftOne = Plain("cub1");
  controls.cursorDownOne = Plain("cud1");
  controls.cursorUpOne = Plain("cuu1");
  controls.carriageReturn = Plain("cr");
  controls.clearScreen = Plain("clear");
  controls.clearToLineEnd = Plain("el");
  controls.eraseCharacters = WithNumber("ech");
  controls.insertLine = Plain("il1");
  controls.deleteLine = Plain("dl1");
  controls.foreground = WithNumber("setaf");
  controls.background = WithNumber("setab");
  controls.colours = Number("colors");
  controls.pairs = Number("pairs");
  controls.bold = Plain("bold");
  controls.blink = Plain("blink");
  controls.reverse = Plain("rev");
  controls.attributesOff = Plain("sgr0");
  controls.cursorInvisible = Plain("civis");
  controls.cursorNormal = Plain("cnorm");
  controls.cursorVeryVisible = Plain("cvvis");
  controls.cursorStyle = WithNumber("Ss");
  controls.autoMargins = Flag("am");
  controls.eatNewline = Flag("xenl");
  controls.backgroundErase = Flag("bce");
  return controls;
}

std::optional<TerminalControls> ControlsOfTerminalType(const std::string& term) {
  std::optional<TerminalControls> controls;
  terminfo::WithEntry(term, [&] { controls = ControlsOfTerminal(); });
  return controls;
}

}  // namespace quorbis
