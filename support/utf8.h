// UTF-8: the encoding of the host's texts, of the tools' files and messages,
// and of the glyphs of the PC character set on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis {

// Checks UTF-8 one byte at a time, for text that arrives in pieces. Refuses
// overlong forms, surrogates and code points past U+10FFFF.
class Utf8Validator {
 public:
  enum class Step {
    Complete,   // the byte ends a character (an ASCII byte is one by itself)
    Continues,  // the byte begins or continues a character not yet complete
    Invalid,    // the byte cannot stand here; the character it belongs to is not UTF-8
  };

  // After Invalid the validator starts afresh at the next byte.
  Step Feed(unsigned char byte);
  // A character is begun and not complete: the text must not end here.
  bool InsideCharacter() const { return remaining_ > 0; }

 private:
  int remaining_ = 0;                       // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range the next one must lie in
};

// Offset of the first byte that is not part of a valid UTF-8 character (for
// a character begun but not completed, the byte that begins it), or nothing
// when all of the text is UTF-8.
std::optional<size_t> FindInvalidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (below 0x110000, not a surrogate).
void AppendUtf8(std::string& out, char32_t codePoint);

// The valid UTF-8 character that begins at byte `at` of `text`: its length
// in bytes with its code point in `codePoint`, or 0 when no valid character
// begins there (a stray byte, or one cut off by the end of the text).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint);

}  // namespace quorbis
