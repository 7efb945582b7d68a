// How near a mistyped name is to a known one, for the "did you mean" of the
// command line, set and import.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbis {

// The fewest edits that turn `a` into `b`: a letter put in, left out or
// changed, or two neighbours swapped, each one edit; letters compared
// without regard to case.
size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace quorbis

namespace quorbis {

// Up to three of `names` that `typed` may have meant, the nearest first: a
// name of which it is an abbreviation (its letters in order, the first one
// first: MaxMsgLines of MaxMessageLines), or one within a few edits of it
// (two, or a quarter of its length when that is more).
std::vector<std::string_view> NearestNames(std::string_view typed,
                                           std::span<const std::string_view> names);

// "; did you mean MaxMessageLines?" (or "A, B or C?") for a name that names
// no field of a forum record (nor Number, when `number` is a name too), or
// nothing when no field comes near.
std::string FieldNameHint(std::string_view typed, bool number);

// "; did you mean A, B or C?" for the names, or nothing for none.
std::string DidYouMean(std::span<const std::string_view> names);

}  // namespace quorbis
