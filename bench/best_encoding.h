// The shortest bytes found that take a terminal from what it shows to a
// screen, and a lower bound no encoding can go under: the references the
// frame writer's output is measured against.
//
// The search uses the same controls as the writer (the terminal's
// description, with combined SGR sequences where it allows them) but plans
// far more thoroughly: every row is solved exactly by dynamic programming
// over cursor moves, rewritten cells, the look each blank is written in and
// erases; the best few states are carried from row to row; and the cells are
// drawn in one pass or look by look in many orders, then improved by moving
// single runs of cells between passes while time allows.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "common/terminal_emulator.h"
#include "console/frame_writer.h"
#include "console/screen.h"

namespace quorbis::bench {

struct SearchResult {
  std::string bytes;      // the shortest encoding found
  size_t lowerBound = 0;  // no encoding with these controls is shorter
  int plans = 0;          // plans tried
};

// From the terminal as `before` shows it (nullptr: unknown, so cleared
// first as the writer does) to `after`. `styleSent` and the cursor shape of
// `previous` give the cursor mode the terminal is in.
SearchResult SearchBestEncoding(const TerminalControls& controls,
                                const std::array<std::string, 256>& glyphs,
                                const testing::TerminalEmulator* before, const Screen* previous,
                                const Screen& after, double seconds);

}  // namespace quorbis::bench
