// The rows of the JSON export, written straight into a TextChunk: what
// `quorbis export --format json` writes, and what the import compares a
// JSON text with before it parses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "record/forum_record.h"
#include "tools/formats/text_chunk.h"

namespace quorbis {

// The room a forum's number takes.
constexpr size_t NumberRoom = 20;

// The forum's number in decimal at `out`, which has NumberRoom of room.
char* WriteNumber(char* out, int64_t number);

// The rows of the JSON export as JsonWriter writes them (one array of
// objects, one member per line), with the text before each value (the line's
// start and the key) made once.
class JsonRows {
 public:
  JsonRows();

  void Begin(TextChunk& text) const { text.Append("["); }
  void Row(TextChunk& text, int64_t forum, std::string_view record);
  void End(TextChunk& text) const { text.Append(EndText()); }

  // The rows written so far; a row's start up to its forum's number, after
  // the comma before every row but the first; what ends the array now.
  int64_t rows() const { return rows_; }
  size_t rowRoom() const { return rowRoom_; }  // the most a row takes
  std::string_view RowOpen() const { return open_; }
  std::string_view EndText() const { return rows_ > 0 ? "\n]\n" : "]\n"; }

  // The frame of each value for WriteValueViews: the slot is copied whole,
  // a copy of one size for every field, and the view written after its text.
  char* Before(size_t field, char* out) const;
  static char* After(size_t field, char* view, char* end);

 private:
  static constexpr std::string_view RowEnd = "\n  }";
  // Room for the text before any value: the longest name, its quotes, the
  // line's start and ": \"".
  static constexpr size_t Slot = 48;

  struct Lead {
    char text[Slot] = {};
    size_t size = 0;
  };
  std::string open_;  // a row's start up to its number's value
  Lead before_[std::size(ForumFields)];
  size_t rowRoom_ = 0;
  int64_t rows_ = 0;
};

}  // namespace quorbis
