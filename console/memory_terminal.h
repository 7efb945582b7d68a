// A terminal for tests: keys come from a script, the screen is kept for
// inspection, bells are counted. A key wait after the script has run out
// throws ScriptExhausted instead of blocking.
#pragma once

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace quorbis {

class ScriptExhausted : public std::logic_error {
 public:
  ScriptExhausted()
      : std::logic_error("the key script ran out while the program waited for a key") {}
};

class MemoryTerminal : public Terminal {
 public:
  MemoryTerminal() = default;
  explicit MemoryTerminal(std::vector<PcKey> script);

  // Append keys: each byte of `typed` as a character key.
  MemoryTerminal& Type(std::string_view typed);
  MemoryTerminal& Press(PcKey key);

  void Show(const Screen& screen) override;
  PcKey WaitKey() override;
  void Bell() override { ++bells_; }
  int PendingSignal() const override;

  // A signal that arrives once the program has asked for one `asks` times
  // (0: before it first asks); the count of asks so far.
  MemoryTerminal& SignalAfter(int asks, int signal);
  int signalAsks() const { return signalAsks_; }

  const Screen& shown() const { return shown_; }  // as last shown
  int bells() const { return bells_; }
  int keysWaited() const { return keysWaited_; }
  size_t keysLeft() const { return script_.size(); }

 private:
  std::deque<PcKey> script_;
  Screen shown_;
  int bells_ = 0;
  int keysWaited_ = 0;
  int signal_ = 0;
  int signalAt_ = 0;
  mutable int signalAsks_ = 0;
};

}  // namespace quorbis
