// An in-memory terminal that keeps the screen of every key wait and can run
// an action while the program waits for a given key (to change files from
// outside, or to start a second program, in the middle of a run), when it
// asks for a pending signal for a given time (between the steps of start-up
// and of the save, where no key is waited for), or just after it has shown
// a given screen (before what the program does once the frame is out).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "console/memory_terminal.h"

namespace quorbis::testing {

class RecordingTerminal : public MemoryTerminal {
 public:
  // `action` runs when the program waits for its key number `wait` (from 0).
  void At(size_t wait, std::function<void()> action) { actions_[wait] = std::move(action); }

  // `action` runs when the program asks for a pending signal for the time
  // number `ask` (from 0).
  void AtSignalAsk(int ask, std::function<void()> action) { askActions_[ask] = std::move(action); }

  // `action` runs once the program has shown its screen for the time number
  // `show` (from 0).
  void AtShow(size_t show, std::function<void()> action) { showActions_[show] = std::move(action); }

  void Show(const Screen& screen) override {
    MemoryTerminal::Show(screen);
    if (const auto it = showActions_.find(shows_++); it != showActions_.end()) it->second();
  }

  int PendingSignal() const override {
    if (const auto it = askActions_.find(signalAsks()); it != askActions_.end()) it->second();
    return MemoryTerminal::PendingSignal();
  }

  PcKey WaitKey() override {
    const size_t wait = screens_.size();
    screens_.push_back(shown());
    if (const auto it = actions_.find(wait); it != actions_.end()) it->second();
    return MemoryTerminal::WaitKey();
  }

  // The screen as shown at each key wait, in order.
  const std::vector<Screen>& screens() const { return screens_; }

  // The screens of the waits at which the command line stood empty: one per
  // page shown.
  std::vector<Screen> CommandScreens() const {
    std::vector<Screen> pages;
    for (const Screen& screen : screens_) {
      const std::string row = screen.RowText(22);
      if (row.rfind('>', 0) == 0 && row.find_first_not_of(' ', 1) == std::string::npos &&
          screen.row() == 22 && screen.column() == 2) {
        pages.push_back(screen);
      }
    }
    return pages;
  }

 private:
  std::vector<Screen> screens_;
  std::map<size_t, std::function<void()>> actions_;
  std::map<int, std::function<void()>> askActions_;
  std::map<size_t, std::function<void()>> showActions_;
  size_t shows_ = 0;
};

}  // namespace quorbis::testing
