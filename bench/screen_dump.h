// Screens of a scripted run, written to a file and read back, so that the
// writer, its peer and the encoding search all draw exactly the same frames.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

namespace quorbis::bench {

// One update the terminal sees: from `before` (nothing known: the first
// frame) to `after`.
struct ScreenTransition {
  std::string name;
  std::optional<Screen> before;
  Screen after;
};

// A text file: a line per transition name, then each screen as its cursor
// and 25 rows of hexadecimal character/attribute pairs.
void WriteTransitions(std::ostream& out, const std::vector<ScreenTransition>& transitions);
// Throws std::runtime_error on anything that is not such a file.
std::vector<ScreenTransition> ReadTransitions(std::istream& in);
std::vector<ScreenTransition> ReadTransitionsFile(const std::string& path);

}  // namespace quorbis::bench
