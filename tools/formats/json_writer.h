// JSON written for people and scripts alike: one member or element per line,
// indented by two blanks, so that a changed value is a changed line in a diff.
// Strings are UTF-8 and pass through as they are, except the quote, the
// backslash and the control characters (written \u001b).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbis {

// Appends `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

// The room a text of `bytes` bytes may take once escaped: every byte a
// control character written \u001b.
constexpr size_t JsonEscapedRoom(size_t bytes) { return 6 * bytes; }

// Whether AppendJsonString writes the byte as an escape.
constexpr bool JsonEscapes(char c) {
  return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

// A text already written at [start, end), escaped in place from `first` on
// as AppendJsonString escapes it: there is room for JsonEscapedRoom(end -
// start) bytes from `start`. Returns the text's end.
char* EscapeJsonFrom(char* first, char* end);

// The same for the whole text, for a writer of millions of values: inline,
// as almost no value holds a byte to escape.
inline char* EscapeJsonInPlace(char* start, char* end) {
  for (char* c = start; c != end; ++c) {
    if (JsonEscapes(*c)) return EscapeJsonFrom(c, end);
  }
  return end;
}

// Appends a JSON text to a string that the caller sends on when it likes.
// Calls must nest: a Key before each value inside an object, every Begin
// matched by its End. The outermost End ends the text with a line feed.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void Key(std::string_view name);
  void String(std::string_view text);
  void Integer(int64_t value);
  void Null();
  // A number already written as JSON writes it ("-12"), as it stands.
  void Number(std::string_view json);

 private:
  void BeforeElement();  // the comma, line end and indentation before an element or key
  void Open(char bracket);
  void Close(char bracket);

  std::string& out_;
  std::vector<bool> empty_;  // per open array or object: nothing written in it yet
  bool afterKey_ = false;
};

}  // namespace quorbis
