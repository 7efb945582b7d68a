// The program's terminal with work that waits for the first frame: what
// start-up need not make the sysop wait for (freeing the last run's working
// copy, reading the new one back for its fingerprint) is set going once the
// first screen has been shown, before the first key is read.
#pragma once

#include <functional>
#include <utility>

#include "console/terminal.h"

namespace quorbis {

class AfterFirstFrame final : public Terminal {
 public:
  explicit AfterFirstFrame(Terminal& terminal) : terminal_(terminal) {}

  // `work` runs at the next key wait, after the screen has been shown (every
  // key wait follows a Show), and before the wait itself; what it throws
  // comes out of the wait.
  void Then(std::function<void()> work) { work_ = std::move(work); }

  void Show(const Screen& screen) override { terminal_.Show(screen); }
  PcKey WaitKey() override {
    if (work_) std::exchange(work_, nullptr)();
    return terminal_.WaitKey();
  }
  void Bell() override { terminal_.Bell(); }
  int PendingSignal() const override { return terminal_.PendingSignal(); }

 private:
  Terminal& terminal_;
  std::function<void()> work_;
};

}  // namespace quorbis
