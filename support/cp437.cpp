#include "support/cp437.h"

#include <array>

namespace quorbis::cp437 {

namespace {

// Glyphs of the bytes outside printable ASCII: 0x00-0x1F, then 0x7F-0xFF.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr std::array<char32_t, 129> kHigh = {
    0x2302,                                                          // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// ASCII look-alikes of the same bytes, in the same order.
constexpr std::string_view kLowStandIn = " oo****.#o#oo!!*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIn =
    "^"  // 7F
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?"
    "?!<>"                                              // 80-AF
    ".:#|++++++|+++++++++-++++++++=+++++++++++++#####"  // B0-DF
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";                 // E0-FF

static_assert(kLowStandIn.size() == 32);
static_assert(kHighStandIn.size() == 129);

struct Alias {
  char32_t glyph;
  uint8_t byte;
};
constexpr std::array<Alias, 3> kAliases = {{{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}}};

constexpr char32_t GlyphOf(uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte < 0x7F) return byte;
  // 0x7F lands on index 0 and 0xFF on 128, the last of the 129 entries.
  return kHigh[byte - 0x7F];
}

// The glyphs lie below U+10000: one to three bytes each.
constexpr Utf8Glyph Utf8Of(char32_t c) {
  if (c < 0x80) return {{static_cast<char>(c), 0, 0, 0}, 1};
  if (c < 0x800) {
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0, 0}, 2};
  }
  // U+2502, the glyph of 0xB3, splits into 0x2, 0x14 and 0x02 and becomes E2 94 82.
  return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F)), 0},
          3};
}

constexpr std::array<Utf8Glyph, 256> MakeUtf8Glyphs() {
  std::array<Utf8Glyph, 256> glyphs{};
  // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    glyphs[static_cast<size_t>(byte)] = Utf8Of(GlyphOf(static_cast<uint8_t>(byte)));
  }
  return glyphs;
}

}  // namespace

// The extern declaration in the header gives this table external linkage; constexpr alone would
// keep it private to this source.
constexpr std::array<Utf8Glyph, 256> Utf8Glyphs = MakeUtf8Glyphs();

char32_t ToUnicode(uint8_t byte) { return GlyphOf(byte); }

char AsciiStandIn(uint8_t byte) {
  if (byte < 0x20) return kLowStandIn[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  return kHighStandIn[byte - 0x7F];
}

std::optional<uint8_t> FromUnicode(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<uint8_t>(glyph);
  // Byte 0x00 can be left out: its glyph is the blank, already answered above with 0x20. Control
  // code points such as U+000A match no glyph and end as nullopt.
  for (int byte = 1; byte < 0x100; ++byte) {
    if (byte == 0x20) continue;
    if (ToUnicode(static_cast<uint8_t>(byte)) == glyph) return static_cast<uint8_t>(byte);
  }
  // Reached only when no byte has the glyph itself: U+03BC is not in the tables, where 0xE6 is
  // U+00B5, so it gives 0xE6 here.
  for (const Alias& alias : kAliases) {
    if (alias.glyph == glyph) return alias.byte;
  }
  return std::nullopt;
}

void AppendUtf8Glyph(std::string& out, uint8_t byte) {
  const Utf8Glyph& glyph = Utf8Glyphs[byte];
  out.append(glyph.bytes, glyph.length);
}

void AppendAsUtf8(std::string& out, std::string_view bytes) {
  // A lower bound of one byte for each input byte; glyphs of two or three bytes can still make the
  // string grow.
  out.reserve(out.size() + bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    // Printable ASCII is its own glyph: a run of it goes at once.
    size_t run = i;
    while (run < bytes.size() && bytes[run] >= 0x20 && bytes[run] < 0x7F) ++run;
    out.append(bytes.substr(i, run - i));
    // The text ended within a run, so there is no byte at `run` left to convert.
    if (run == bytes.size()) break;
    AppendUtf8Glyph(out, static_cast<uint8_t>(bytes[run]));
    i = run + 1;
  }
}

std::string ToUtf8(std::string_view bytes) {
  std::string text;
  AppendAsUtf8(text, bytes);
  return text;
}

}  // namespace quorbis::cp437
