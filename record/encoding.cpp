/*
 * Turns single values into the exact bytes a record stores, their number fixed by the kind and
 * width and not by the value.
 */
#include "record/encoding.h"

namespace quorbis {

// 999 is 0x03E7 and gives the bytes E7 03.
std::string Uint16Bytes(uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string PaddedText(std::string_view value, size_t width) {
  std::string text(value.substr(0, width));
  text.resize(width, ' ');
  return text;
}

std::string TextFieldBytes(std::string_view value, size_t width) {
  std::string bytes = PaddedText(value, width);
  bytes += '\0';
  return bytes;
}

std::string FlagBytes(char letter) { return {letter, '\0'}; }

}  // namespace quorbis
