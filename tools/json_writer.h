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
