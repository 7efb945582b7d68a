/*
 * Translates UTF-8 to code page 437 in one pass, stopping at the first character that is malformed
 * or has no glyph, so the caller gets the whole text or an error.
 */
#include "tools/formats/pc_text.h"

#include <cstdio>

#include "support/cp437.h"
#include "support/utf8.h"
#include "tools/formats/message_text.h"

namespace quorbis {

Result<std::string> PcBytesFromUtf8(std::string_view text) {
  std::string bytes;
  // Enough for the result, since each character takes at least one byte in UTF-8 and exactly one
  // here.
  bytes.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto ascii = static_cast<unsigned char>(text[at]);
    if (ascii >= 0x20 && ascii < 0x7F) {  // printable ASCII is itself
      bytes += text[at++];
      continue;
    }
    char32_t code = 0;
    const size_t length = DecodeUtf8(text, at, code);
    if (length == 0) return Error::Because(Quoted(text) + " is not UTF-8 text");
    const std::optional<uint8_t> byte = cp437::FromUnicode(code);
    // Control characters come here too.
    if (!byte) {
      char number[16];
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
      return Error::Because(Quoted(text) + " holds " + Quoted(text.substr(at, length)) + " (" +
                            number + "), which has no glyph in code page 437");
    }
    bytes += static_cast<char>(*byte);
    at += length;
  }
  return bytes;
}

}  // namespace quorbis
