/*
 * Checks, encodes and decodes UTF-8. Feed holds the rules for what is valid, as a count of bytes
 * still due and the range of the next one. FindInvalidUtf8 and DecodeUtf8 each run a validator of
 * their own through it, so they agree on what a character is; AppendUtf8 goes the other way and
 * checks nothing.
 */
#include "support/utf8.h"

namespace quorbis {

Utf8Validator::Step Utf8Validator::Feed(unsigned char byte) {
  if (remaining_ == 0) {
    if (byte < 0x80) return Step::Complete;
    // The second byte's range excludes overlong forms (E0, F0), surrogates
    // (ED) and code points past U+10FFFF (F4).
    low_ = 0x80;
    high_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      remaining_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      remaining_ = 2;
      if (byte == 0xE0) low_ = 0xA0;
      if (byte == 0xED) high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      remaining_ = 3;
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;
    } else {
      return Step::Invalid;  // a continuation byte without a lead, C0, C1, F5-FF
    }
    return Step::Continues;
  }
  // The refused byte is used up, not tried as a new lead: after E2 the byte 41 is Invalid, and the
  // one after it begins a character.
  if (byte < low_ || byte > high_) {
    remaining_ = 0;
    return Step::Invalid;
  }
  // Only the second byte can have a narrowed range; later ones take the full 80 to BF.
  low_ = 0x80;
  high_ = 0xBF;
  return --remaining_ == 0 ? Step::Complete : Step::Continues;
}

std::optional<size_t> FindInvalidUtf8(std::string_view text) {
  Utf8Validator validator;
  size_t characterStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Noted before Feed changes the state, so that a fault in a later byte still reports where its
    // character began.
    if (!validator.InsideCharacter()) characterStart = i;
    if (validator.Feed(static_cast<unsigned char>(text[i])) == Utf8Validator::Step::Invalid) {
      return characterStart;
    }
  }
  if (validator.InsideCharacter()) return characterStart;
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  const auto c = static_cast<uint32_t>(codePoint);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC: its top 4 bits, then 6, then 6.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
  Utf8Validator validator;
  uint32_t code = 0;
  for (size_t i = at; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (i == at) {
      // Keeps the lead's payload bits before Feed has judged it; for a bad lead the value is
      // dropped, as `codePoint` is set only on Complete.
      code = byte < 0x80   ? byte
             : byte < 0xE0 ? byte & 0x1F
             : byte < 0xF0 ? byte & 0x0F
                           : byte & 0x07;
    } else {
      code = (code << 6) | (byte & 0x3F);
    }
    switch (validator.Feed(byte)) {
      case Utf8Validator::Step::Complete:
        codePoint = static_cast<char32_t>(code);
        return i - at + 1;
      case Utf8Validator::Step::Invalid: return 0;
      case Utf8Validator::Step::Continues: break;
    }
  }
  return 0;
}

}  // namespace quorbis
