/*
 * Plays a scripted key queue to the program, first in, first out, and keeps the last screen shown.
 * Each wait looks for a signal before it takes a key.
 */
#include "console/memory_terminal.h"

namespace quorbis {

MemoryTerminal::MemoryTerminal(std::vector<PcKey> script) : script_(script.begin(), script.end()) {}

MemoryTerminal& MemoryTerminal::Type(std::string_view typed) {
  for (char byte : typed) script_.push_back(PcKey::Char(static_cast<uint8_t>(byte)));
  return *this;
}

MemoryTerminal& MemoryTerminal::Press(PcKey key) {
  script_.push_back(key);
  return *this;
}

void MemoryTerminal::Show(const Screen& screen) { shown_ = screen; }

// With asks 2, the first two calls return 0 and the third returns the signal, as does each later
// one.
int MemoryTerminal::PendingSignal() const { return signalAsks_++ >= signalAt_ ? signal_ : 0; }

MemoryTerminal& MemoryTerminal::SignalAfter(int asks, int signal) {
  signalAt_ = asks;
  signal_ = signal;
  return *this;
}

PcKey MemoryTerminal::WaitKey() {
  // Every wait counts, also the one that finds the script empty.
  ++keysWaited_;
  if (const int signal = PendingSignal()) throw SignalExit{signal};
  if (script_.empty()) throw ScriptExhausted();
  const PcKey key = script_.front();
  script_.pop_front();
  return key;
}

}  // namespace quorbis
