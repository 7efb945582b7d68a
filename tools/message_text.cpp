/*
 * Makes text from files and arguments visible in messages by escaping it one character at a time.
 * AppendPrintable does the walk for both Printable and Quoted: CharacterLength finds the next
 * valid character, CodePoint decodes it and IsControl decides whether it is escaped. Nothing is
 * kept between calls.
 */
#include "tools/message_text.h"

#include <cstdint>
#include <cstdio>

#include "tools/utf8.h"

namespace quorbis {

namespace {

// Bytes of the valid UTF-8 character at `at`, 0 when none begins there.
size_t CharacterLength(std::string_view text, size_t at) {
  Utf8Validator validator;
  for (size_t i = at; i < text.size(); ++i) {
    switch (validator.Feed(static_cast<unsigned char>(text[i]))) {
      case Utf8Validator::Step::Complete:
        return i - at + 1;
      case Utf8Validator::Step::Invalid:
        return 0;
      case Utf8Validator::Step::Continues:
        break;
    }
  }
  // The text ended inside a character, which counts as none.
  return 0;
}

uint32_t CodePoint(std::string_view character) {
  // The mask strips the length bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
  // bytes. C2 9B gives 0x02, then 0x02 << 6 | 0x1B = 0x9B. The character must be whole and valid,
  // and not empty.
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead;
  uint32_t code = lead & (0x7F >> character.size());
  for (size_t i = 1; i < character.size(); ++i) {
    code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  }
  return code;
}

bool IsControl(uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Appends the characters of `text` up to `maxCharacters`; true when all fitted.
bool AppendPrintable(std::string& out, std::string_view text, size_t maxCharacters) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    if (characters == maxCharacters) return false;
    const size_t length = CharacterLength(text, i);
    char escape[8];
    // Just this byte is escaped and reading resumes at the next one; `continue` still counts it as
    // one character.
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += escape;
      ++i;
      continue;
    }
    const std::string_view character = text.substr(i, length);
    if (const uint32_t code = CodePoint(character); IsControl(code)) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
      out += escape;
    } else {
      out += character;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  // Characters never outnumber bytes, so this limit cuts nothing.
  AppendPrintable(out, text, text.size());
  return out;
}

std::string Quoted(std::string_view text, size_t maxCharacters) {
  std::string out = "\"";
  const bool whole = AppendPrintable(out, text, maxCharacters);
  out += '"';
  if (!whole) out += "...";
  return out;
}

}  // namespace quorbis
