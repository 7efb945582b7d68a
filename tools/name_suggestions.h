// How near a mistyped name is to a known one, for the "did you mean" of the
// command line.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorbis {

// The fewest edits that turn `a` into `b`: a letter put in, left out or
// changed, or two neighbours swapped, each one edit; letters compared
// without regard to case.
size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace quorbis
