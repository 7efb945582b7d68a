// The PC character set: what each byte looks like on a terminal, and which
// byte a typed character stands for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis::cp437 {

// The Unicode glyph of a byte; 0x00 and 0x20 are both the blank.
char32_t ToUnicode(uint8_t byte);

// For terminals that cannot show Unicode: bytes 32-126 as they are, every
// other byte a printable ASCII character that looks like it (box lines become
// '-', '|' and '+', accented letters their base letter, 0x00 a blank).
char AsciiStandIn(uint8_t byte);

// The byte whose glyph is `glyph`, if any. ASCII 32-126 is itself; a blank is
// 0x20, never 0x00. A few look-alike code points (Greek small beta, micro,
// ohm) give the byte of their twin.
std::optional<uint8_t> FromUnicode(char32_t glyph);

// The UTF-8 form of a byte's glyph as a writer of millions of them takes it:
// its `length` (1 to 3) bytes first in `bytes`, the rest of the four zero, so
// that the four are copied at once and the writer moves on by `length`.
struct Utf8Glyph {
  char bytes[4];
  uint8_t length;
};
// Every byte's, by the byte; made when the program is compiled.
extern const std::array<Utf8Glyph, 256> Utf8Glyphs;

// Appends the UTF-8 form of a byte's glyph to `out`.
void AppendUtf8Glyph(std::string& out, uint8_t byte);

// A text of PC bytes as the UTF-8 text of its glyphs, byte for byte (a NUL
// becomes a blank, as on the screen).
std::string ToUtf8(std::string_view bytes);
// The same appended to `out`.
void AppendAsUtf8(std::string& out, std::string_view bytes);

}  // namespace quorbis::cp437
