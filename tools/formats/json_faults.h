// Why a JSON input was refused, and where: the first fault in the text of
// the tools' shape (an array of objects whose values are strings or
// integers), in plain words. The parser (json_rows.h) only says that a
// text is bad; this scan, run only then, finds the place, reading the text
// once from its start: the grammar, the shape, the strings' escapes and
// control characters, the numbers and the bytes that are not UTF-8.
#pragma once

#include <string_view>

#include "support/result.h"

namespace quorbis {

// Fails with the first fault of `text` (a byte order mark at its start is
// no fault), said with its line and column; done when the text is of the
// shape.
Result<void> CheckJsonShape(std::string_view text);

}  // namespace quorbis
