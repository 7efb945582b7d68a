// What the fuzz targets of the file readers share: how an input is cut into
// the reader's pieces and limits, and an independent count of where a byte
// stands, to check every position a reader reports.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "tools/formats/text_input.h"

namespace fuzz {

// Input: a byte giving the piece size, a byte choosing the limits, the text.
struct ReaderInput {
  size_t piece;
  quorbis::RowLimits limits;
  std::string_view text;
};

inline ReaderInput SplitInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto byte = [&](size_t k) { return k < input.size() ? static_cast<uint8_t>(input[k]) : 0; };
  ReaderInput split{
      static_cast<size_t>(1 + byte(0) % 64), {}, input.substr(std::min<size_t>(2, size))};
  if (byte(1) & 1) {  // small limits, so that they are met
    split.limits.maxRowBytes = 1 + byte(1) / 2;
    split.limits.maxValues = 1 + byte(1) % 16;
  }
  return split;
}

// Where the byte at `offset` stands, counted afresh: lines by line feeds,
// columns by bytes that begin a character, after a leading byte order mark.
inline quorbis::TextPosition PositionAt(std::string_view text, uint64_t offset) {
  FUZZ_REQUIRE(offset <= text.size());
  const size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" && offset >= 3 ? 3 : 0;
  quorbis::TextPosition position{offset, 1, 1};
  for (size_t i = start; i < offset; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

inline void RequireInside(std::string_view text, const quorbis::TextPosition& position) {
  FUZZ_REQUIRE(position.offset <= text.size());
  FUZZ_REQUIRE(PositionAt(text, position.offset) == position);
}

// Feeds the text to the reader `piece` bytes at a time, then ends it.
template <typename Reader, typename Handler>
bool ReadInPieces(Reader& reader, std::string_view text, size_t piece, const Handler& handler) {
  bool good = true;
  for (size_t at = 0; good && at < text.size(); at += piece) {
    good = reader.Feed(text.substr(at, piece), handler);
  }
  return good && reader.Finish(handler);
}

// The text cut at every separator (one part more than separators).
inline std::vector<std::string> Cut(std::string_view text, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

inline void Describe(std::string& out, const quorbis::TextPosition& position) {
  out += '@' + std::to_string(position.offset) + ':' + std::to_string(position.line) + ':' +
         std::to_string(position.column) + ' ';
}

}  // namespace fuzz
