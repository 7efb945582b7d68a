/*
 * Makes text fit to show on one line: control characters and bytes that do not decode become
 * visible escapes, the rest is copied as it stands. Printable and Quoted share one loop, whose
 * result tells them whether to add dots for a cut.
 */
#include "support/printable_text.h"

#include <cstdio>

#include "support/utf8.h"

namespace quorbis {

namespace {

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Appends the characters of `text` up to `maxCharacters`, a double quote as
// \" when `quotes` is set; true when all fitted.
bool AppendPrintable(std::string& out, std::string_view text, size_t maxCharacters, bool quotes) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    // Tested before the next character is taken, so with a limit of 3 "abc" is whole and "abcd" is
    // cut. An escape counts as one character, however long its text.
    if (characters == maxCharacters) return false;
    char32_t code = 0;
    const size_t length = DecodeUtf8(text, i, code);
    char escape[8];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += escape;
      ++i;
      continue;
    }
    if (quotes && code == '"') {
      out += "\\\"";
    } else if (IsControl(code)) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
      out += escape;
    } else {
      out += text.substr(i, length);
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string Printable(std::string_view text, size_t maxCharacters) {
  std::string out;
  if (!AppendPrintable(out, text, maxCharacters, false)) out += "...";
  return out;
}

std::string Quoted(std::string_view text, size_t maxCharacters) {
  std::string out = "\"";
  const bool whole = AppendPrintable(out, text, maxCharacters, true);
  out += '"';
  // The dots follow the closing quote, which keeps them apart from dots in the text itself.
  if (!whole) out += "...";
  return out;
}

}  // namespace quorbis
