// Texts between the tools' files, which are UTF-8, and the board's fields,
// which are code page 437.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace quorbis {

// The code page 437 bytes whose glyphs the UTF-8 text spells. Refused, with
// the character named, when a character has no glyph there; the text must
// be valid UTF-8.
Result<std::string> PcBytesFromUtf8(std::string_view text);

}  // namespace quorbis
