// What the fuzz targets of the file readers share: how an input is cut into
// the reader's pieces and limits, and an independent count of where a byte
// stands, to check every position a reader reports.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "support/result.h"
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

// A reader's fault, which begins with its place ("line 3, column 7: "),
// names a place in the text (or its end), and says something after it.
inline void RequireFaultInside(std::string_view text, const std::string& fault) {
  long long line = 0;
  long long column = 0;
  int used = 0;
  FUZZ_REQUIRE(std::sscanf(fault.c_str(), "line %lld, column %lld: %n", &line, &column, &used) ==
                   2 &&
               used > 0 && static_cast<size_t>(used) < fault.size());
  FUZZ_REQUIRE(line >= 1 && column >= 1);
  // The line's start, then the byte that begins its column-th character
  // (or the end of the line or text, which stands one column after its last).
  size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (long long feeds = 1; feeds < line; ++feeds) {
    at = text.find('\n', at);
    FUZZ_REQUIRE(at != std::string_view::npos);
    ++at;
  }
  const size_t end = std::min(text.find('\n', at), text.size());
  for (long long characters = 1; characters < column; ++characters) {
    FUZZ_REQUIRE(at < end);
    ++at;
    while (at < end && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
  }
  FUZZ_REQUIRE(PositionAt(text, at).line == line && PositionAt(text, at).column == column);
}

// Feeds the text to the reader `piece` bytes at a time, then ends it; the
// first failure.
template <typename Reader, typename Handler>
quorbis::Result<void> ReadInPieces(Reader& reader, std::string_view text, size_t piece,
                                   const Handler& handler) {
  for (size_t at = 0; at < text.size(); at += piece) {
    if (quorbis::Result<void> fed = reader.Feed(text.substr(at, piece), handler); !fed) return fed;
  }
  return reader.Finish(handler);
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
