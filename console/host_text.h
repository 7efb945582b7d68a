// Texts of the host (paths, the system's error texts) on the PC screen. They
// are in the locale's encoding, UTF-8 as a rule, while the screen shows the
// PC character set: each character becomes the byte of its glyph there.
#pragma once

#include <string>
#include <string_view>

namespace quorbis {

// `text` in the encoding of the current LC_CTYPE locale, as bytes of the PC
// character set (code page 437): "J\xC3\xBCrgen" in a UTF-8 locale gives
// "J\x81rgen". A character without a glyph there, a control character or a
// byte that is no character of the encoding becomes '?'.
std::string HostTextOnScreen(std::string_view text);

}  // namespace quorbis
