/*
 * Turns a terminal description into the control strings and functions that the frame writer is
 * given. ControlsOf asks by capability name through TerminalDescription, so the loaded entry and
 * the built-in description take the same path: fetch, fill in numbers, strip padding. Loaded holds
 * no data; it answers from whichever entry the curses global cur_term points at during the call.
 * WithEntry swaps that global while a callback runs, so a callback must copy out what it wants to
 * keep.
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

namespace {

// A control string as it is meant, without its padding delays ("$<5>").
std::string WithoutPadding(const char* capability) {
  std::string text;
  if (capability == nullptr) return text;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      // Leaving p on the '>' lets the loop's own step pass it: "ab$<5>c" becomes "abc". A "$<"
      // that is never closed is kept as text.
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

class Loaded final : public TerminalDescription {
 public:
  // tigetstr answers -1 for a name that is no string capability and null for one the terminal
  // lacks; both become null here. The string belongs to the loaded entry and goes when that is
  // deleted.
  const char* String(const char* name) const override {
    char* value = tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
  }
  int Number(const char* name) const override {
    const int value = tigetnum(name);
    return value < 0 ? 0 : value;
  }
  bool Flag(const char* name) const override { return tigetflag(name) > 0; }
};

// A control with one or two numbers, or an empty function when the terminal
// has none. The numbers are put in by terminfo's own formatter, whichever
// description the pattern came from.
std::function<std::string(int)> WithNumber(const TerminalDescription& description,
                                           const char* name) {
  const char* capability = description.String(name);
  if (capability == nullptr || *capability == '\0') return {};
  std::string pattern = capability;
  // The pattern is captured as a copy because the entry may be deleted before the function is
  // called. tiparm's result lies in a buffer it reuses, and WithoutPadding copies it at once.
  return [pattern](int n) { return WithoutPadding(tiparm(pattern.c_str(), n)); };
}

std::function<std::string(int, int)> WithTwoNumbers(const TerminalDescription& description,
                                                    const char* name) {
  const char* capability = description.String(name);
  if (capability == nullptr || *capability == '\0') return {};
  std::string pattern = capability;
  // For "cup" the numbers are row, then column, counted from 0: the pattern "\E[%i%p1%d;%p2%dH"
  // with 4 and 9 gives "\E[5;10H".
  return [pattern](int a, int b) { return WithoutPadding(tiparm(pattern.c_str(), a, b)); };
}

}  // namespace

const TerminalDescription& LoadedEntry() {
  // Nothing is read until a capability is asked for, so Open can take this reference before it
  // calls setupterm.
  static const Loaded loaded;
  return loaded;
}

namespace terminfo {

bool WithEntry(const std::string& term, const std::function<void()>& read) {
  TERMINAL* loaded = cur_term;
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  // Given a place for its status, setupterm returns an error for an unknown name instead of
  // printing a message and ending the process.
  int found = 0;
  // setupterm makes the new entry the loaded one; it is given back below.
  bool known = setupterm(term.c_str(), fd, &found) == OK;
  if (known) {
    read();
    // set_curterm puts the former entry back and returns the one just read, so cur_term has
    // already moved off the entry when it is freed.
    del_curterm(set_curterm(loaded));
  } else {
    set_curterm(loaded);
  }
  if (fd >= 0) close(fd);
  return known;
}

}  // namespace terminfo

// Parameters are not filled in, so this suits only capabilities that take none.
std::string Plain(const TerminalDescription& description, const char* name) {
  return WithoutPadding(description.String(name));
}

TerminalControls ControlsOf(const TerminalDescription& description) {
  auto plain = [&](const char* name) { return Plain(description, name); };
  TerminalControls controls;
  // An absent capability leaves an empty function or string, so a function must be tested before
  // it is called; Open refuses a terminal without this one.
  controls.cursorAddress = WithTwoNumbers(description, "cup");
  controls.columnAddress = WithNumber(description, "hpa");
  controls.rowAddress = WithNumber(description, "vpa");
  controls.cursorRight = WithNumber(description, "cuf");
  controls.cursorLeft = WithNumber(description, "cub");
  controls.cursorDown = WithNumber(description, "cud");
  controls.cursorUp = WithNumber(description, "cuu");
  controls.cursorRightOne = plain("cuf1");
  controls.cursorLeftOne = plain("cub1");
  controls.cursorDownOne = plain("cud1");
  controls.cursorUpOne = plain("cuu1");
  controls.carriageReturn = plain("cr");
  controls.clearScreen = plain("clear");
  controls.clearToLineEnd = plain("el");
  controls.eraseCharacters = WithNumber(description, "ech");
  controls.insertLine = plain("il1");
  controls.deleteLine = plain("dl1");
  controls.foreground = WithNumber(description, "setaf");
  controls.background = WithNumber(description, "setab");
  controls.colours = description.Number("colors");
  controls.pairs = description.Number("pairs");
  controls.bold = plain("bold");
  controls.blink = plain("blink");
  controls.reverse = plain("rev");
  controls.attributesOff = plain("sgr0");
  controls.originalColours = plain("op");
  controls.cursorInvisible = plain("civis");
  controls.cursorNormal = plain("cnorm");
  controls.cursorVeryVisible = plain("cvvis");
  controls.cursorStyle = WithNumber(description, "Ss");
  controls.alert = plain("bel");
  // A terminal without a bell flashes instead; with neither, the alert stays empty.
  if (controls.alert.empty()) controls.alert = plain("flash");
  controls.autoMargins = description.Flag("am");
  controls.eatNewline = description.Flag("xenl");
  controls.backgroundErase = description.Flag("bce");
  return controls;
}

std::optional<TerminalControls> ControlsOfTerminalType(const std::string& term) {
  std::optional<TerminalControls> controls;
  terminfo::WithEntry(term, [&] { controls = ControlsOf(LoadedEntry()); });
  return controls;
}

}  // namespace quorbis
