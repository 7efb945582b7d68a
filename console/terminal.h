// The boundary between the program and the outside world, and the Console
// that the program talks to.
#pragma once

#include "console/keyboard.h"
#include "console/screen.h"

namespace quorbis {

// Thrown out of a key wait when the process was asked to end by a signal
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT, or any other whose default action ends
// a process): the run ends like an abort before any save, the terminal is
// restored on the way out.
struct SignalExit {
  int signal;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Make the terminal show `screen` (cells, cursor position and shape). Called
  // once before every key wait and at the end of the run.
  virtual void Show(const Screen& screen) = 0;
  // Block until a key arrives (no busy waiting).
  virtual PcKey WaitKey() = 0;
  virtual void Bell() = 0;
  // The ending signal that has arrived and not yet ended the run, or 0. Long
  // operations outside a key wait (the copies of start-up and of the save)
  // ask between their steps, so that a signal ends the program there too.
  virtual int PendingSignal() const { return 0; }
};

// The screen, the keyboard and the terminal that shows them. One per run:
// the keyboard's toggle states carry from one field to the next through it.
class Console {
 public:
  explicit Console(Terminal& terminal) : terminal_(terminal) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  const Keyboard& keyboard() const { return keyboard_; }

  // Shows the screen, waits for a key and lets the keyboard note it (Ins
  // flips the Insert state before the key is delivered).
  PcKey ReadKey();
  void Beep() { terminal_.Bell(); }
  void Present() { terminal_.Show(screen_); }
  // True when an ending signal waits to end the run.
  bool SignalPending() const { return terminal_.PendingSignal() != 0; }
  // Throws SignalExit when an ending signal has arrived.
  void EndIfSignalled() const;

 private:
  Terminal& terminal_;
  Screen screen_;
  Keyboard keyboard_;
};

}  // namespace quorbis
