/*
 * Keeps the first fault of a text with its place, and turns byte offsets into lines and columns by
 * counting on from the last offset asked.
 */
#include "tools/formats/text_input.h"

#include <algorithm>
#include <cstdio>

namespace quorbis {

std::string InputError::Describe() const {
  return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column) +
         ": " + message;
}

bool TextInput::Fail(const TextPosition& at, std::string message) {
  // Later faults are dropped, so the reader may report again while unwinding.
  if (!fault_) fault_ = InputError{at, std::move(message)};
  return false;
}

Result<void> TextInput::Outcome() const {
  if (!fault_) return {};
  return Error::Because(fault_->Describe());
}

bool TextInput::FailNotUtf8(const TextPosition& at, unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return Fail(at,
              std::string("byte ") + hex + " is not UTF-8 text; the file must be saved as UTF-8");
}

TextPositions::TextPositions(std::string_view text) : text_(text) {
  start_ = text.starts_with(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0;
  counted_ = lineStart_ = start_;
}

TextPosition TextPositions::At(uint64_t offset) {
  offset = std::min<uint64_t>(offset, text_.size());
  if (offset < counted_) {
    counted_ = lineStart_ = start_;
    line_ = 1;
  }
  const std::string_view ahead = text_.substr(counted_, offset - counted_);
  line_ += std::count(ahead.begin(), ahead.end(), '\n');
  if (const size_t feed = ahead.rfind('\n'); feed != std::string_view::npos) {
    lineStart_ = counted_ + feed + 1;
  }
  counted_ = offset;
  // Every byte but a UTF-8 continuation byte begins a character.
  const std::string_view before = text_.substr(lineStart_, offset - lineStart_);
  const int64_t characters = std::count_if(before.begin(), before.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return {offset, line_, characters + 1};
}

}  // namespace quorbis
