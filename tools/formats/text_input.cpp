#include "tools/formats/text_input.h"

#include <cstdio>

namespace quorbis {

std::string InputError::Describe() const {
  return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column) +
         ": " + message;
}

bool TextInput::Fail(const TextPosition& at, std::string message) {
  if (!error_) error_ = InputError{at, std::move(message)};
  return false;
}

bool TextInput::FailNotUtf8(const TextPosition& at, unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return Fail(at,
              std::string("byte ") + hex + " is not UTF-8 text; the file must be saved as UTF-8");
}

}  // namespace quorbis
