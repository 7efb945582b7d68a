/*
 * Checks the conversions from code page 437 bytes to Unicode, ASCII and UTF-8, and from Unicode
 * back to bytes. A table of chosen glyphs pins ToUnicode to fixed values; loops over the byte
 * range then use ToUnicode as the reference for the other conversions. DecodeUtf8 is a decoder of
 * the test's own, so ToUtf8 is not judged only by the program's encoders.
 */
#include "support/cp437.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "support/utf8.h"

namespace quorbis {
namespace {

TEST(Cp437Test, GlyphsOfEachRange) {
  struct Glyph {
    uint8_t byte;
    char32_t glyph;
    char standIn;
  };
  // Bytes below 0x20 count as pictures and not as control codes, except 0x00, which shows as a
  // blank.
  const Glyph glyphs[] = {
      {0x00, U' ', ' '},      {0x20, U' ', ' '},      {0x01, U'\u263A', 'o'},
      {0x07, U'\u2022', '.'}, {0x1B, U'\u2190', '<'}, {0x1F, U'\u25BC', 'v'},
      {0x41, U'A', 'A'},      {0x7E, U'~', '~'},      {0x7F, U'\u2302', '^'},
      {0x80, U'\u00C7', 'C'}, {0x82, U'\u00E9', 'e'}, {0x9C, U'\u00A3', 'L'},
      {0xB0, U'\u2591', '.'}, {0xB3, U'\u2502', '|'}, {0xC4, U'\u2500', '-'},
      {0xC5, U'\u253C', '+'}, {0xCD, U'\u2550', '='}, {0xDB, U'\u2588', '#'},
      {0xE1, U'\u00DF', 'B'}, {0xE3, U'\u03C0', 'p'}, {0xFE, U'\u25A0', '#'},
      {0xFF, U'\u00A0', ' '},
  };
  for (const Glyph& g : glyphs) {
    EXPECT_EQ(cp437::ToUnicode(g.byte), g.glyph) << int(g.byte);
    EXPECT_EQ(cp437::AsciiStandIn(g.byte), g.standIn) << int(g.byte);
  }
}

TEST(Cp437Test, EveryByteShowsAsOnePrintableCell) {
  std::set<char32_t> glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = cp437::ToUnicode(static_cast<uint8_t>(byte));
    // Rules out the control ranges 0x00-0x1F, 0x7F and 0x80-0x9F, which a terminal may act on
    // instead of filling a cell.
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && !(glyph >= 0x80 && glyph < 0xA0)) << byte;
    glyphs.insert(glyph);
    unsigned char standIn =
        static_cast<unsigned char>(cp437::AsciiStandIn(static_cast<uint8_t>(byte)));
    EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << byte;
  }
  EXPECT_EQ(glyphs.size(), 255u) << "only 0x00 and 0x20 share a glyph";
}

// The table a writer copies four bytes at a time from: each byte's glyph in
// UTF-8, then zeros.
TEST(Cp437Test, TheGlyphTableHoldsEachGlyphInUtf8) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string expected;
    AppendUtf8(expected, cp437::ToUnicode(static_cast<uint8_t>(byte)));
    const cp437::Utf8Glyph& glyph = cp437::Utf8Glyphs[static_cast<size_t>(byte)];
    // Has to stop the test on failure, because the length bounds the reads below.
    ASSERT_LE(glyph.length, 3) << byte;
    EXPECT_EQ(std::string(glyph.bytes, glyph.length), expected) << byte;
    // For the letter A the length is 1, so the bytes from index 1 on must be zero.
    for (size_t rest = glyph.length; rest < sizeof glyph.bytes; ++rest) {
      EXPECT_EQ(glyph.bytes[rest], '\0') << byte;
    }
  }
}

TEST(Cp437Test, TypedGlyphsRoundTrip) {
  // Starts at 1 because 0x00 shares its blank with 0x20, and a typed space must give 0x20.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = cp437::ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_EQ(cp437::FromUnicode(glyph), byte) << byte;
  }
  EXPECT_EQ(cp437::FromUnicode(U' '), 0x20);
  EXPECT_EQ(cp437::FromUnicode(U'\u03B2'), 0xE1) << "Greek beta types as the sharp s";
  // Greek mu types as the micro sign, and on the next line the ohm sign as capital omega.
  EXPECT_EQ(cp437::FromUnicode(U'\u03BC'), 0xE6);
  EXPECT_EQ(cp437::FromUnicode(U'\u2126'), 0xEA);
  EXPECT_FALSE(cp437::FromUnicode(U'\u20AC').has_value()) << "no euro sign on the PC";
  // Byte 0x1B shows as an arrow, but the escape character itself is not a typed glyph.
  EXPECT_FALSE(cp437::FromUnicode(U'\x1b').has_value());
  EXPECT_FALSE(cp437::FromUnicode(0).has_value());
}

// The code point of one UTF-8 sequence of one to three bytes, or -1.
long DecodeUtf8(const std::string& text) {
  // Plain char may be signed, which would spoil the comparisons and shifts below.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto tail = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (text.size() == 1 && byte(0) < 0x80) return byte(0);
  if (text.size() == 2 && (byte(0) & 0xE0) == 0xC0 && tail(1)) {
    const long code = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    // Rejects overlong forms: C1 81 would decode to 0x41, which fits in one byte.
    return code >= 0x80 ? code : -1;
  }
  if (text.size() == 3 && (byte(0) & 0xF0) == 0xE0 && tail(1) && tail(2)) {
    // E2 96 88 gives 0x2000 + 0x580 + 0x08 = 0x2588, the full block.
    const long code = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return code >= 0x800 ? code : -1;
  }
  return -1;
}

TEST(Cp437Test, EveryByteBecomesTheShortestUtf8OfItsGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string utf8 = cp437::ToUtf8(std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(DecodeUtf8(utf8), static_cast<long>(cp437::ToUnicode(static_cast<uint8_t>(byte))))
        << byte;
  }
  EXPECT_EQ(cp437::ToUtf8("Caf\x82 Soci\x82t\x82"), "Caf\u00E9 Soci\u00E9t\u00E9");
  // The explicit length keeps the zero byte, which would otherwise end the string after A.
  EXPECT_EQ(cp437::ToUtf8(std::string("A\0\x01\xFF", 4)), "A \u263A\u00A0");
  EXPECT_EQ(cp437::ToUtf8(""), "");
  // A text of every byte, in runs of ASCII and not, glyph after glyph.
  std::string all;
  std::string glyphs = "start:";
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
    cp437::AppendUtf8Glyph(glyphs, static_cast<uint8_t>(byte));
  }
  // Both strings start with the same text, so appending must keep what is already there.
  std::string appended = "start:";
  cp437::AppendAsUtf8(appended, all);
  EXPECT_EQ(appended, glyphs);
}

}  // namespace
}  // namespace quorbis
