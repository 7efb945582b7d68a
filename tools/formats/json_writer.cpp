/*
 * Appends indented JSON to the caller's string as the calls come in, with no tree built first.
 * Brackets that open, keys and values all pass through BeforeElement, which uses the stack empty_
 * and the flag afterKey_ to decide on comma, line feed and indentation. Key sets the flag so that
 * its value stays on the key's line. Each Close needs an Open before it, as it pops the stack.
 */
#include "tools/formats/json_writer.h"

#include <cstdio>

namespace quorbis {

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  AppendEscaped(out, text);
  out += '"';
}

// Rare (no value view holds a control character): the rest is escaped
// through a copy.
char* EscapeJsonFrom(char* first, char* end) {
  std::string escaped;
  AppendEscaped(escaped, std::string_view(first, static_cast<size_t>(end - first)));
  escaped.copy(first, escaped.size());
  return first + escaped.size();
}

void JsonWriter::BeforeElement() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;  // the outermost value
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  out_ += '\n';
  // The stack's size is the depth: a member of an object in the outermost array gets 4 blanks.
  out_.append(2 * empty_.size(), ' ');
}

void JsonWriter::Open(char bracket) {
  BeforeElement();
  out_ += bracket;
  empty_.push_back(true);
}

void JsonWriter::Close(char bracket) {
  // Read before the pop: an empty array or object closes on the same line, as [].
  const bool wasEmpty = empty_.back();
  empty_.pop_back();
  if (!wasEmpty) {
    out_ += '\n';
    out_.append(2 * empty_.size(), ' ');
  }
  out_ += bracket;
  if (empty_.empty()) out_ += '\n';
}

void JsonWriter::Key(std::string_view name) {
  BeforeElement();
  AppendJsonString(out_, name);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeElement();
  AppendJsonString(out_, text);
}

void JsonWriter::Integer(int64_t value) {
  BeforeElement();
  out_ += std::to_string(value);
}

void JsonWriter::Number(std::string_view json) {
  BeforeElement();
  out_ += json;
}

void JsonWriter::Null() {
  BeforeElement();
  out_ += "null";
}

}  // namespace quorbis
