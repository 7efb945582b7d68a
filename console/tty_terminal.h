// The real terminal: the program's Screen shown on the controlling terminal
// (described by its terminfo entry, drawn by a FrameWriter that sends only
// what changed), and the terminal's input decoded into PC keys. An emulator
// that speaks xterm's controls but whose entry the host lacks (TERM=xterm-kitty
// without kitty's entry installed) is drawn with the built-in description of
// xterm-256color, and Note() says so.
//
// It does not switch to the terminal's alternate screen, so the last screen
// stays visible when the program ends; on the way out the cursor goes to the
// line below the last written one with normal colours and its usual shape,
// and the terminal's modes are back as they were found. Every signal that
// would end the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGPIPE,
// ... and a fault's signal, when another process sends it) makes the next
// key wait throw SignalExit, and is reported by PendingSignal from the
// moment it arrives; a fault of the program itself (and its own abort) gives
// the terminal back in the handler and ends the process by that signal. A
// SIGPIPE of the program's own write to a pipe nobody reads is no reason to
// end: that write fails with EPIPE. A terminal of 24
// rows shows 24 of the screen's rows (rows 1 to 24, or 2 to 25 while row 25
// holds something or the cursor stands there); one smaller than 80x24 shows
// a notice instead, and every key typed while it shows is dropped with a
// bell.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/terminal.h"

namespace quorbis {

// There is no terminal to run on (no controlling terminal, TERM unset, no
// terminal name, or one without an entry); what() says which, hint() what
// to try, if anything. Texts from outside are escaped in both.
class TerminalUnavailable : public std::runtime_error {
 public:
  explicit TerminalUnavailable(const std::string& what, std::string hint = {})
      : std::runtime_error(what), hint_(std::move(hint)) {}
  const std::string& hint() const { return hint_; }

 private:
  std::string hint_;
};

class TtyTerminal : public Terminal {
 public:
  // Takes over the controlling terminal (/dev/tty). Only one can be open at
  // a time (a second Open throws std::logic_error).
  static std::unique_ptr<TtyTerminal> Open();
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void Show(const Screen& screen) override;
  PcKey WaitKey() override;
  void Bell() override;
  int PendingSignal() const override;

  // What to say once the terminal is given back, such as that it was drawn
  // with the built-in description and how to get its exact entry; empty
  // where there is nothing to say.
  const std::string& Note() const;

  // Gives the terminal back as it was found. Safe to call more than once;
  // after it Show does nothing and WaitKey throws std::logic_error.
  void Restore() noexcept;
  // Restore() on the open terminal, if any: for a std::terminate handler or
  // the error trap, which do not hold the object.
  static void RestoreOpenTerminal() noexcept;

  struct State;

 private:
  explicit TtyTerminal(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quorbis
