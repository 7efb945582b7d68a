// A streaming reader of the tools' JSON: one array of objects, one object per
// row, each value a string or an integer:
//
//   [ {"Number": 3, "ForumName": "New Users"}, {"Number": "4"} ]
//
// The file is taken in pieces of any size and each object handed on as soon
// as it is complete, so a file of any length is read in one pass holding one
// object. The whole JSON grammar is read (escapes, \u with surrogate pairs,
// numbers, white space); a value of another kind (null, true, false, a
// fraction, an array, an object) is refused as such, with where it stands,
// and so is a key given twice in one object. The first fault ends the reading.
// A UTF-8 byte order mark at the start is dropped; any byte that is not UTF-8
// is a fault.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/text_input.h"

namespace quorbis {

struct JsonMember {
  std::string name;
  std::string value;      // the string's text, or the integer as written (-12)
  bool isNumber = false;  // the value was a JSON number, not a string
  TextPosition namePosition;
  TextPosition position;  // of the value's first character
};

struct JsonRow {
  std::vector<JsonMember> members;
  TextPosition position;  // of its '{'
  int64_t number = 0;     // 1 for the array's first element
};

class JsonReader {
 public:
  using RowHandler = std::function<void(const JsonRow&)>;

  explicit JsonReader(RowLimits limits = {}) : limits_(limits) {}

  // Reads the next piece; each object it completes goes to `onRow`. False
  // once the file is found bad: error() says where and why, and nothing
  // further is read or handed on.
  bool Feed(std::string_view chunk, const RowHandler& onRow);
  // The end of the file: false when the array is not complete.
  bool Finish(const RowHandler& onRow);

  const std::optional<InputError>& error() const { return input_.error(); }

 private:
  enum class State {
    BeforeArray,
    BeforeFirstRow,
    BeforeRow,
    AfterRow,
    AfterArray,
    BeforeFirstKey,
    BeforeKey,
    AfterKey,
    BeforeValue,
    AfterValue,
    InString,
    InNumber,
    InWord,
  };
  // Within a string: plain text, after a backslash, in the hex digits of \u,
  // or between the two halves of a surrogate pair.
  enum class StringPart { Plain, Escape, Hex, PairBackslash, PairU, PairHex };
  // Within a number: after each part of -0.5e+3.
  enum class NumberPart {
    Minus,
    Zero,
    Integer,
    Point,
    Fraction,
    ExponentMark,
    ExponentSign,
    Exponent
  };

  bool Step(char byte, const TextPosition& at, const RowHandler& onRow);
  bool StepString(char byte, const TextPosition& at);
  bool StepHex(char byte, const TextPosition& at);
  bool StepNumber(char byte, const TextPosition& at, bool& ended);
  bool StepWord(char byte);
  bool StartRow(const TextPosition& at);
  bool StartKey(const TextPosition& at);
  JsonMember& NewMember(const TextPosition& at);
  bool EndRow(const RowHandler& onRow);
  bool EndString();
  bool EndNumber();
  bool Append(char byte, const TextPosition& at);
  bool AppendCodePoint(char32_t code, const TextPosition& at);
  bool RefuseElement(const TextPosition& at);
  bool FailFound(const TextPosition& at, char byte, const std::string& expected);
  bool FailUnpairedHalf();  // the high surrogate at pairStart_ has no low one after it
  size_t TakePlain(std::string_view ahead, const TextPosition& at);
  size_t TakePlainMember(std::string_view ahead, const TextPosition& at);
  JsonMember& Member() { return row_.members[memberCount_ - 1]; }

  // The keys of the object being read, to find one given twice. Objects of
  // one shape (the last object's keys, in its order) are the rule: while an
  // object's keys are the last one's, place by place, each is new without a
  // look. Else open addressing over the members' places, those before put in
  // first; the slots an object used are emptied when the next begins, so
  // that an object costs no memory of its own.
  class KeyTable {
   public:
    // False when a member before members[index] has its name. `sameAsLast`:
    // its name is that of the last object's member in its place.
    bool Insert(const std::vector<JsonMember>& members, size_t index, bool sameAsLast);
    void Clear();

   private:
    bool Put(const std::vector<JsonMember>& members, size_t index);
    static size_t Hash(std::string_view name);

    std::vector<uint32_t> slots_;  // 1 + a member's place; 0 for a free slot
    std::vector<size_t> used_;     // the slots taken since Clear
    bool lastShape_ = true;        // the keys so far are the last object's, place by place
    size_t put_ = 0;               // the object's members in the table
  };

  RowLimits limits_;
  TextInput input_;
  State state_ = State::BeforeArray;
  JsonRow row_;             // its members are kept from object to object, the first
  size_t memberCount_ = 0;  // of them the current object's
  int64_t elements_ = 0;
  size_t rowBytes_ = 0;
  KeyTable keys_;  // the current object's keys

  bool inKey_ = false;       // the string being read is a key, not a value
  TextPosition tokenStart_;  // of the string, number or word being read
  StringPart stringPart_ = StringPart::Plain;
  TextPosition escapeStart_;  // the backslash of the escape being read
  uint32_t hex_ = 0;
  int hexDigits_ = 0;
  uint32_t highSurrogate_ = 0;  // the first half of a pair, awaiting the second
  TextPosition pairStart_;      // and where it stands
  NumberPart numberPart_ = NumberPart::Minus;
  bool integer_ = true;    // no fraction, no exponent
  std::string_view word_;  // true, false or null, being matched
  size_t wordMatched_ = 0;
};

}  // namespace quorbis
