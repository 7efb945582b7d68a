/*
 * Walks a JSON text with one cursor, at_, and turns its first departure from an array of flat
 * objects into a message with a line and column. CheckJsonShape cuts the text at its first invalid
 * UTF-8 byte, runs Scan over what comes before, and then decides whether the scan's fault or that
 * byte is reported. In Scan, Run reads the array, Object its members, and Value, Number and String
 * what they hold. Each returns nothing with at_ just past what it read, or a fault that its
 * callers pass up at once.
 */
#include "tools/formats/json_faults.h"

#include <cstdio>
#include <optional>
#include <string>

#include "support/utf8.h"
#include "tools/formats/message_text.h"
#include "tools/formats/text_input.h"

namespace quorbis {

namespace {

// A fault of the scan: the byte it stands at, and what is wrong.
struct JsonFault {
  size_t offset;
  std::string message;
};

constexpr std::string_view ValueKinds = "; each value must be a string or an integer";

std::string HexByte(unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return hex;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The scan proper, over the text up to its first byte that is not UTF-8:
// a fault at the end of that text is one of the byte that follows.
class Scan {
 public:
  Scan(std::string_view text, bool truncated) : text_(text), truncated_(truncated) {}

  std::optional<JsonFault> Run() {
    // A byte order mark is stepped over rather than cut off, so that offsets still count from the
    // start of the whole text.
    at_ = text_.starts_with(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0;
    SkipBlanks();
    if (AtEnd())
      return Fault("the file holds nothing; it must hold an array of objects, one per forum");
    if (Peek() == '{') {
      return Fault(
          "the file is not an array; it must be an array of objects, [{...}, {...}], one "
          "per forum");
    }
    if (Peek() != '[') return Fault("expected the '[' that begins the array, found " + Found());
    ++at_;
    for (int64_t element = 1;; ++element) {
      SkipBlanks();
      if (AtEnd()) return Fault("the file ends inside the array; a ']' is missing");
      // Only the first element may be missing: [] is accepted, while [{},] comes round as element
      // 2 and fails below on the ']' after the comma.
      if (element == 1 && Peek() == ']') break;
      if (Peek() != '{') {
        if (StartsValue(Peek())) {
          return Fault("element " + std::to_string(element) +
                       " of the array is not an object; the file must be an array of objects, "
                       "one per forum");
        }
        return Fault(element == 1 ? "expected an object or ']', found " + Found()
                                  : "expected an object after the comma, found " + Found());
      }
      if (auto fault = Object()) return fault;
      SkipBlanks();
      if (AtEnd()) return Fault("the file ends inside the array; a ']' is missing");
      if (Peek() == ']') break;
      if (Peek() != ',') return Fault("expected ',' or ']' after an object, found " + Found());
      ++at_;
    }
    ++at_;
    SkipBlanks();
    if (!AtEnd()) return Fault("the array has ended, but " + Found() + " follows it");
    return std::nullopt;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  // Precondition: not AtEnd(); the index is not checked.
  char Peek() const { return text_[at_]; }
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) {
      ++at_;
    }
  }
  std::optional<JsonFault> Fault(std::string message) const {
    return FaultAt(at_, std::move(message));
  }
  static std::optional<JsonFault> FaultAt(size_t at, std::string message) {
    return JsonFault{at, std::move(message)};
  }
  static bool StartsValue(char c) {
    return c == '"' || c == '-' || c == '[' || IsDigit(c) || c == 't' || c == 'f' || c == 'n';
  }

  // What stands here, for a message.
  std::string Found() const {
    // Unsigned first: where char is signed, a byte such as 0xC3 would be negative, miss the test
    // for 0x80 and be called a control character.
    const auto byte = static_cast<unsigned char>(Peek());
    if (byte >= 0x80) return "a non-ASCII character";
    if (byte < 0x20 || byte == 0x7F) return "the control character " + HexByte(byte);
    return std::string("'") + Peek() + "'";
  }

  std::optional<JsonFault> Object() {
    ++at_;
    SkipBlanks();
    if (AtEnd()) return Fault("the file ends inside an object; a '}' is missing");
    if (Peek() == '}') {
      ++at_;
      return std::nullopt;
    }
    if (Peek() != '"') return Fault("expected a key in double quotes or '}', found " + Found());
    for (;;) {
      const size_t keyStart = at_;
      if (auto fault = String(true)) return fault;
      // String leaves at_ past the closing quote, so both quotes are taken off: for "ab" at 10,
      // at_ is 14 and the key is the 2 bytes from 11.
      const std::string_view key = text_.substr(keyStart + 1, at_ - keyStart - 2);
      SkipBlanks();
      if (AtEnd()) return Fault("the file ends inside an object; a '}' is missing");
      if (Peek() != ':') return Fault("expected ':' after the key, found " + Found());
      ++at_;
      SkipBlanks();
      if (auto fault = Value(key)) return fault;
      SkipBlanks();
      if (AtEnd()) return Fault("the file ends inside an object; a '}' is missing");
      if (Peek() == '}') {
        ++at_;
        return std::nullopt;
      }
      if (Peek() != ',') return Fault("expected ',' or '}' after a value, found " + Found());
      ++at_;
      SkipBlanks();
      if (AtEnd()) return Fault("the file ends inside an object; a '}' is missing");
      if (Peek() != '"') {
        return Fault("expected a key in double quotes after the comma, found " + Found());
      }
    }
  }

  // The value of `key` (as written, escapes kept, for a message).
  std::optional<JsonFault> Value(std::string_view key) {
    const std::string of = "the value of " + Quoted(key);
    if (AtEnd()) return Fault("the file ends inside an object; a '}' is missing");
    const char c = Peek();
    if (c == '"') return String(false);
    if (c == '-' || IsDigit(c)) return Number(of);
    if (c == '[') return Fault(of + " is an array" + std::string(ValueKinds));
    if (c == '{') return Fault(of + " is an object" + std::string(ValueKinds));
    size_t letters = at_;
    while (letters < text_.size() && IsLetter(text_[letters])) ++letters;
    const std::string_view run = text_.substr(at_, letters - at_);
    // A whole word is tested before its beginnings: null is named as such, nul is a bare word, and
    // nullx matches neither and gets the message after the loop.
    for (const std::string_view word : {"true", "false", "null"}) {
      if (run == word) {
        return Fault(of + " is " + std::string(word) + std::string(ValueKinds) +
                     (word == "null" ? " (leave the key out to keep the field as it is)" : ""));
      }
      // Every word starts with an empty run, so without the first test a stray '}' would be called
      // a bare word.
      if (!run.empty() && word.starts_with(run)) {
        return Fault("a bare word is not a value; a text must be in double quotes");
      }
    }
    if (!run.empty()) {
      return Fault("expected a value, found " + Found() + "; a text must be in double quotes");
    }
    return Fault("expected a value, found " + Found());
  }

  // Reads the full JSON number grammar, so that 1.5 or 1e3 is refused at its start and with its
  // whole text, not at the point or the e. The form decides, not the value: 1e3 is refused
  // although it is whole. The digits are not limited in count or range here.
  std::optional<JsonFault> Number(const std::string& of) {
    const size_t start = at_;
    bool integer = true;
    if (Peek() == '-') {
      ++at_;
      if (AtEnd() || !IsDigit(Peek())) return Fault("a minus sign must be followed by a digit");
    }
    // A digit stands here, as Value saw it or the test after the minus did. A single 0 and -0
    // pass; 012 fails at its second character.
    if (Peek() == '0') {
      ++at_;
      if (!AtEnd() && IsDigit(Peek())) {
        return Fault("a number must not begin with 0 followed by more digits");
      }
    } else {
      while (!AtEnd() && IsDigit(Peek())) ++at_;
    }
    if (!AtEnd() && Peek() == '.') {
      integer = false;
      ++at_;
      if (AtEnd() || !IsDigit(Peek())) return Fault("a decimal point must be followed by a digit");
      while (!AtEnd() && IsDigit(Peek())) ++at_;
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      integer = false;
      ++at_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++at_;
      if (AtEnd() || !IsDigit(Peek())) return Fault("the exponent of a number must have digits");
      while (!AtEnd() && IsDigit(Peek())) ++at_;
    }
    if (integer) return std::nullopt;
    return FaultAt(start, of + " is " + std::string(text_.substr(start, at_ - start)) +
                              ", which is not an integer" + std::string(ValueKinds));
  }

  // A string from its opening quote to just past its closing one.
  std::optional<JsonFault> String(bool key) {
    const size_t opened = at_++;
    for (;;) {
      // The empty message below is never shown: its offset is the end of the cut text, which is
      // the invalid byte's own, so CheckJsonShape replaces it.
      if (AtEnd()) {
        // Cut short by a byte that is not UTF-8: that byte is the fault.
        if (truncated_) return Fault("");
        return FaultAt(opened, std::string("the ") + (key ? "key" : "string") +
                                   " that begins here is never closed; its closing quote is "
                                   "missing");
      }
      const auto byte = static_cast<unsigned char>(Peek());
      if (byte == '"') {
        ++at_;
        return std::nullopt;
      }
      // Must come before the next test, as 0x0A is below 0x20 and would be answered with advice to
      // write an escape.
      if (byte == '\n') return Fault("a line ends inside a string; is its closing quote missing?");
      if (byte < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", byte);
        return Fault("the control character " + HexByte(byte) +
                     " inside a string must be written as an escape, " + escape);
      }
      // Bytes of longer UTF-8 characters are 0x80 or above, so stepping bytewise cannot mistake
      // one for a quote or a backslash.
      if (byte != '\\') {
        ++at_;
        continue;
      }
      if (auto fault = Escape()) return fault;
    }
  }

  // Four hex digits after the \u at `at`; false when they are not there.
  bool Hex(size_t at, uint32_t& code) const {
    if (at + 6 > text_.size() || text_[at + 1] != 'u') return false;
    code = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
      if (!IsHex(text_[i])) return false;
      code = code * 16 + static_cast<uint32_t>(IsDigit(text_[i]) ? text_[i] - '0'
                                                                 : (text_[i] | 0x20) - 'a' + 10);
    }
    return true;
  }

  std::optional<JsonFault> Escape() {
    const size_t start = at_;
    if (at_ + 1 >= text_.size()) {
      ++at_;
      return std::nullopt;  // the string's end is missing, said by the caller
    }
    const char kind = text_[at_ + 1];
    if (kind != 'u') {
      if (std::string_view("\"\\/bfnrt").find(kind) == std::string_view::npos) {
        // Moves on so that Found names the character after the backslash; the fault itself stays
        // at the backslash.
        at_ += 1;
        return FaultAt(start, "a backslash followed by " + Found() +
                                  " is not an escape; a backslash itself is written \\\\");
      }
      at_ += 2;
      return std::nullopt;
    }
    uint32_t code = 0;
    if (!Hex(start, code)) return FaultAt(start, "\\u must be followed by four hexadecimal digits");
    char written[8];
    std::snprintf(written, sizeof written, "\\u%04X", code);
    if (code >= 0xDC00 && code <= 0xDFFF) {
      return FaultAt(start, std::string(written) +
                                " is the second half of a surrogate pair, and its first half is "
                                "missing");
    }
    at_ += 6;
    if (code < 0xD800 || code > 0xDBFF) return std::nullopt;
    const std::string unpaired = std::string(written) +
                                 " is the first half of a surrogate pair, but no second half "
                                 "\\uDC00 to \\uDFFF follows it";
    if (at_ + 1 >= text_.size() || Peek() != '\\' || text_[at_ + 1] != 'u') {
      return FaultAt(start, unpaired);
    }
    uint32_t low = 0;
    if (!Hex(at_, low)) return Fault("\\u must be followed by four hexadecimal digits");
    if (low < 0xDC00 || low > 0xDFFF) return FaultAt(start, unpaired);
    at_ += 6;
    return std::nullopt;
  }

  std::string_view text_;
  bool truncated_;  // a byte that is not UTF-8 follows the text
  size_t at_ = 0;
};

}  // namespace

Result<void> CheckJsonShape(std::string_view text) {
  const std::optional<size_t> invalid = FindInvalidUtf8(text);
  std::optional<JsonFault> fault =
      Scan(text.substr(0, invalid.value_or(text.size())), invalid.has_value()).Run();
  // A fault before the invalid byte comes first in the text and is kept. One at the cut, or none
  // at all as in [] followed by the byte, gives way to the byte.
  if (invalid && (!fault || fault->offset >= *invalid)) {
    fault = JsonFault{*invalid, "byte " + HexByte(static_cast<unsigned char>(text[*invalid])) +
                                    " is not UTF-8 text; the file must be saved as UTF-8"};
  }
  if (!fault) return {};
  // Offsets in the cut text hold for the whole one, as the cut only removes its end.
  return Error::Because(
      InputError{TextPositions(text).At(fault->offset), std::move(fault->message)}.Describe());
}

}  // namespace quorbis
