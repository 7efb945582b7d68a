/*
 * Decodes the text one character at a time with mbrtowc, giving one output byte per character or
 * undecodable byte.
 */
#include "console/host_text.h"

#include <cwchar>
#include <optional>

#include "support/cp437.h"

namespace quorbis {

std::string HostTextOnScreen(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t character = 0;
    const size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
    if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2)) {
      // Not a character of the encoding (or cut short): one byte is lost.
      shown += '?';
      text.remove_prefix(1);
      // After a failure the state is unspecified or mid-character, so the next byte starts afresh.
      state = std::mbstate_t{};
      continue;
    }
    // A NUL gives length 0 but takes one byte; removing none would loop forever.
    text.remove_prefix(length == 0 ? 1 : length);
    const auto glyph = static_cast<char32_t>(character);
    const std::optional<uint8_t> byte =
        glyph < 0x20 || glyph == 0x7F ? std::nullopt : cp437::FromUnicode(glyph);
    shown += byte ? static_cast<char>(*byte) : '?';
  }
  return shown;
}

}  // namespace quorbis
