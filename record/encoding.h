// The two encodings of the board's binary files: 16-bit little-endian
// integers and blank-padded texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbis {

// The 16-bit little-endian integer at `offset` (low byte first). Throws
// std::out_of_range when the two bytes are not there. Inline: a check or an
// export of the largest board reads over a million of them.
inline uint16_t ReadUint16(std::string_view bytes, size_t offset) {
  const auto low = static_cast<uint8_t>(bytes.at(offset));
  const auto high = static_cast<uint8_t>(bytes.at(offset + 1));
  return static_cast<uint16_t>(low | (high << 8));
}

// The two bytes of a 16-bit little-endian integer.
std::string Uint16Bytes(uint16_t value);

// `value` cut or padded with blanks to exactly `width` bytes.
std::string PaddedText(std::string_view value, size_t width);

// A record's text field of width `width`: the padded text and one NUL.
std::string TextFieldBytes(std::string_view value, size_t width);

// A record's flag field: the letter and one NUL.
std::string FlagBytes(char letter);

}  // namespace quorbis
