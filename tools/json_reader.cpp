/*
 * Reads a JSON array of flat objects as a state machine over bytes that arrive in chunks, and
 * hands each object to the row handler at its closing brace, before the rest of the file is known
 * to be good. Step takes one byte and moves state_, with stringPart_ and numberPart_ for the place
 * inside a string or number; TakePlain and TakePlainMember take runs of ordinary bytes and must
 * leave the same state behind as Step would. One row_ is refilled for each object, and its old
 * names let KeyTable skip work when the keys repeat. Finish comes after the last Feed and decides
 * whether the file may end in the state reached.
 */
#include "tools/json_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "support/utf8.h"
#include "tools/message_text.h"

namespace quorbis {

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Judges by the first byte alone, so any word beginning with t, f or n counts too. It only chooses
// between two refusals: a value of the wrong kind, or a byte that begins no value.
bool IsValueStart(char c) {
  return c == '{' || c == '[' || c == '"' || c == '-' || IsDigit(c) || c == 't' || c == 'f' ||
         c == 'n';
}

// Takes either case, so 'b' and 'B' both give 11. A byte that is no hexadecimal digit gives -1,
// which StepHex tests for before it uses the digit.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Hex(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A byte met where it does not belong, as a message names it.
std::string Describe(char byte) {
  // Where char is signed, a byte such as 0xE9 is negative and would pass for a control character
  // in the second test without this cast.
  const auto code = static_cast<unsigned char>(byte);
  if (code >= 0x80) return "a non-ASCII character";
  if (code < 0x20 || code == 0x7F) return "the control character " + Hex("0x%02X", code);
  return std::string("'") + byte + "'";
}

// The bytes a string holds as they are: ASCII but a quote, a backslash and
// the control characters. By a table, as a reader looks at millions.
constexpr auto PlainTextBytes = [] {
  std::array<bool, 256> plain{};
  // 0x7F is counted as plain, which agrees with StepString: it refuses only the bytes below 0x20.
  // The two must stay in step, or a text would be accepted or refused depending on which path read
  // it.
  for (int byte = 0x20; byte < 0x80; ++byte) plain[static_cast<size_t>(byte)] = true;
  plain['"'] = plain['\\'] = false;
  return plain;
}();
// The cast keeps a byte of 0x80 or above from becoming a negative index.
bool PlainText(char c) { return PlainTextBytes[static_cast<unsigned char>(c)]; }

constexpr std::string_view ValueKinds = "each value must be a string or an integer";
constexpr std::string_view BareWord = "a bare word is not a value; a text must be in double quotes";
constexpr std::string_view ObjectOpen = "the file ends inside an object; a '}' is missing";

}  // namespace

// May be called with pieces cut at any byte, since all that is known of an unfinished token is
// kept in members. The second callback returns how many bytes it took at once; 0 leaves the next
// byte to Step.
bool JsonReader::Feed(std::string_view chunk, const RowHandler& onRow) {
  return input_.Feed(
      chunk, [&](char byte, const TextPosition& at) { return Step(byte, at, onRow); },
      [&](std::string_view ahead, const TextPosition& at) { return TakePlain(ahead, at); });
}

// What can be taken at once, as Step would take it byte by byte: blanks,
// tabs and CRs between the tokens (an LF counts a line, and goes by
// itself), and the plain text of a string (ASCII but a quote, a backslash or
// a control character), as much of it as the row's limit leaves room for.
size_t JsonReader::TakePlain(std::string_view ahead, const TextPosition& at) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t size = 0;
  switch (state_) {
    // A blank is what ends a number, so it has to reach Step. If blanks were skipped here, 1 2
    // would be read as 12.
    case State::InNumber:
    case State::InWord: return 0;
    case State::BeforeFirstKey:
    case State::BeforeKey:
      // When the member is not taken whole the result is 0, and Step then opens the key at this
      // same quote through StartKey.
      if (ahead[0] == '"') return TakePlainMember(ahead, at);
      break;
    case State::InString: {
      if (stringPart_ != StringPart::Plain || !PlainText(ahead[0])) return 0;
      // With a limit of 100 bytes and 98 used, two bytes are taken here and a third goes to Step,
      // where Append refuses it at its own position. The subtraction cannot wrap, as rowBytes_
      // passes the limit only in the Append that refuses the object.
      const size_t most = std::min(ahead.size(), limits_.maxRowBytes - rowBytes_);
      while (size < most && PlainText(ahead[size])) ++size;
      (inKey_ ? Member().name : Member().value).append(ahead.data(), size);
      rowBytes_ += size;
      return size;
    }
    default: break;
  }
  while (size < ahead.size() && blank(ahead[size])) ++size;
  return size;
}

// A member on one line whose key and value are plain: a key of plain text,
// then a string of plain text or an integer (blanks around the colon), that
// is new in the object and fits the object's limits, and whose end is
// there: the integer's next byte, which ends it, is in `ahead` and no point
// or exponent. It is taken at once, up to the value's last byte, positions
// and all, as Step takes it byte by byte; any other member is read byte by
// byte, which also finds what is wrong with it.
size_t JsonReader::TakePlainMember(std::string_view ahead, const TextPosition& at) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t size = 1;  // the key's opening quote
  while (size < ahead.size() && PlainText(ahead[size])) ++size;
  // Running out of bytes is no fault: the rest of the key may be in the next chunk. Up to the call
  // of NewMember nothing in the reader is changed, so each return of 0 lets Step begin the member
  // afresh.
  if (size == ahead.size() || ahead[size] != '"') return 0;
  const std::string_view key = ahead.substr(1, size - 1);
  ++size;
  while (size < ahead.size() && blank(ahead[size])) ++size;
  if (size == ahead.size() || ahead[size] != ':') return 0;
  ++size;
  while (size < ahead.size() && blank(ahead[size])) ++size;
  if (size == ahead.size()) return 0;
  const size_t valueStart = size;
  std::string_view value;
  bool number = false;
  if (ahead[size] == '"') {
    ++size;
    while (size < ahead.size() && PlainText(ahead[size])) ++size;
    if (size == ahead.size() || ahead[size] != '"') return 0;
    value = ahead.substr(valueStart + 1, size - valueStart - 1);
    ++size;
  } else {
    // An integer: a minus sign, then 0 or digits that begin with another.
    if (ahead[size] == '-') ++size;
    // Kept apart from valueStart so that the tests below look at the digits without the sign.
    const size_t digits = size;
    while (size < ahead.size() && IsDigit(ahead[size])) ++size;
    // A lone minus and 012 are left to Step, which has the words to refuse them, while -0 passes
    // because its 0 stands alone. A number that reaches the end of `ahead` may have more digits in
    // the next chunk.
    if (size == digits || size == ahead.size() || (ahead[digits] == '0' && size > digits + 1)) {
      return 0;
    }
    if (ahead[size] == '.' || ahead[size] == 'e' || ahead[size] == 'E') return 0;
    value = ahead.substr(valueStart, size - valueStart);
    number = true;
  }
  // Both limits are only tested here; StartKey and Append say which one was passed. The closing
  // quotes, colon and blanks do not count towards the row's bytes.
  if (memberCount_ == limits_.maxValues ||
      rowBytes_ + key.size() + value.size() > limits_.maxRowBytes) {
    return 0;
  }
  // The last object's member in this place, before it is taken over.
  const bool sameAsLast =
      memberCount_ < row_.members.size() && row_.members[memberCount_].name == key;
  // The comparison above has to come first: from here on the place belongs to the new member.
  // NewMember leaves the name alone, so an equal name needs no copying.
  JsonMember& member = NewMember(at);
  if (!sameAsLast) member.name.assign(key);
  // A key that is refused is not put in the table, but the earlier one is. When Step reads the
  // member again, EndString therefore meets the same clash and reports it.
  if (!keys_.Insert(row_.members, memberCount_ - 1, sameAsLast)) {
    --memberCount_;  // given twice: byte by byte, to be refused
    return 0;
  }
  member.value.assign(value);
  member.isNumber = number;
  // For "Number": 12, the value starts 10 bytes after the key's opening quote, so its column is
  // the key's plus 10. The line is the key's own, as no LF can be among the bytes taken.
  member.position = {at.offset + valueStart, at.line, at.column + static_cast<int64_t>(valueStart)};
  tokenStart_ = member.position;
  rowBytes_ += key.size() + value.size();
  inKey_ = false;
  // The state after the whole member, with the byte that follows the value not yet taken. In
  // "Number": 12, the result is 12 and the comma goes on to be read in this state; rowBytes_ has
  // grown by 6 + 2 = 8.
  state_ = State::AfterValue;
  return size;
}

// Only an array that was closed may end the file. The other states each give their own refusal; an
// unclosed string or a cut word is reported where it began, since the end of the file would not
// help to find it.
bool JsonReader::Finish(const RowHandler& onRow) {
  if (!input_.Finish([&](char byte, const TextPosition& at) { return Step(byte, at, onRow); })) {
    return false;
  }
  const TextPosition end = input_.Next();
  switch (state_) {
    case State::AfterArray: return true;
    case State::BeforeArray:
      return input_.Fail(end,
                         "the file holds nothing; it must hold an array of objects, one per "
                         "forum");
    case State::BeforeFirstRow:
    case State::BeforeRow:
    case State::AfterRow:
      return input_.Fail(end, "the file ends inside the array; a ']' is missing");
    case State::InString:
      return input_.Fail(tokenStart_, std::string(inKey_ ? "the key" : "the string") +
                                          " that begins here is never closed; its closing quote "
                                          "is missing");
    case State::InWord: return input_.Fail(tokenStart_, std::string(BareWord));
    case State::InNumber: {
      // The end of the file ends the number as any other byte would, and
      // then the object is still open.
      bool ended = false;
      // A blank stands in for the missing next byte. A file ending in 12 completes the number and
      // is refused for its open object, while one ending in - or 1. is refused for the number
      // itself.
      if (!StepNumber(' ', end, ended) || !EndNumber()) return false;
      return input_.Fail(end, std::string(ObjectOpen));
    }
    default: return input_.Fail(end, std::string(ObjectOpen));
  }
}

// Strings, words and numbers come first, because white space inside them has a meaning; between
// tokens it is dropped. The second switch then reads one byte of structure. False means the file
// was refused.
bool JsonReader::Step(char byte, const TextPosition& at, const RowHandler& onRow) {
  switch (state_) {
    case State::InString: return StepString(byte, at);
    case State::InWord: return StepWord(byte);
    case State::InNumber: {
      bool ended = false;
      if (!StepNumber(byte, at, ended)) return false;
      if (!ended) return true;
      // The byte after a number belongs to what follows it.
      if (!EndNumber()) return false;
      // The byte that ended the number is still to be used, so control goes on to the second
      // switch with the new state. In 12} the brace closes the object in the same call.
      state_ = State::AfterValue;
      break;
    }
    default: break;
  }
  if (IsWhiteSpace(byte)) return true;
  switch (state_) {
    case State::BeforeArray:
      if (byte == '[') {
        state_ = State::BeforeFirstRow;
        return true;
      }
      if (IsValueStart(byte)) {
        return input_.Fail(at,
                           "the file is not an array; it must be an array of objects, "
                           "[{...}, {...}], one per forum");
      }
      return FailFound(at, byte, "the '[' that begins the array");
    case State::BeforeFirstRow:
      if (byte == ']') {
        state_ = State::AfterArray;
        return true;
      }
      // The two states differ only in the closing bracket: [] is an empty array, but a bracket
      // after a comma, as in [{},], is refused.
      [[fallthrough]];
    case State::BeforeRow:
      if (byte == '{') return StartRow(at);
      if (IsValueStart(byte)) return RefuseElement(at);
      return FailFound(
          at, byte, state_ == State::BeforeRow ? "an object after the comma" : "an object or ']'");
    case State::AfterRow:
      if (byte == ',') {
        state_ = State::BeforeRow;
        return true;
      }
      if (byte == ']') {
        state_ = State::AfterArray;
        return true;
      }
      return FailFound(at, byte, "',' or ']' after an object");
    case State::AfterArray:
      return input_.Fail(at, "the array has ended, but " + Describe(byte) + " follows it");
    case State::BeforeFirstKey:
      if (byte == '}') return EndRow(onRow);
      // As with the array, {} is allowed and a closing brace after a comma is not.
      [[fallthrough]];
    case State::BeforeKey:
      if (byte == '"') return StartKey(at);
      return FailFound(at, byte,
                       state_ == State::BeforeKey ? "a key in double quotes after the comma"
                                                  : "a key in double quotes or '}'");
    case State::AfterKey:
      if (byte == ':') {
        state_ = State::BeforeValue;
        return true;
      }
      return FailFound(at, byte, "':' after the key");
    case State::BeforeValue:
      // Set before the kind of value is known, so the row handler and the refusals below can point
      // at the value's first byte.
      Member().position = at;
      tokenStart_ = at;
      if (byte == '"') {
        inKey_ = false;
        stringPart_ = StringPart::Plain;
        state_ = State::InString;
        return true;
      }
      if (byte == '-' || IsDigit(byte)) {
        // Taken for an integer until StepNumber meets a point or an exponent. The first byte never
        // passes through StepNumber, so a leading minus does not clear this.
        integer_ = true;
        numberPart_ = byte == '-'   ? NumberPart::Minus
                      : byte == '0' ? NumberPart::Zero
                                    : NumberPart::Integer;
        state_ = State::InNumber;
        return Append(byte, at);
      }
      if (byte == 't' || byte == 'f' || byte == 'n') {
        word_ = byte == 't' ? "true" : byte == 'f' ? "false" : "null";
        wordMatched_ = 1;
        state_ = State::InWord;
        return true;
      }
      // Refused at the opening bracket, so objects never nest and a single state is enough, with
      // no stack of open brackets.
      if (byte == '{' || byte == '[') {
        return input_.Fail(at, "the value of " + Quoted(Member().name) + " is " +
                                   (byte == '{' ? "an object" : "an array") + "; " +
                                   std::string(ValueKinds));
      }
      if (IsLetter(byte)) {
        return input_.Fail(
            at, "expected a value, found " + Describe(byte) + "; a text must be in double quotes");
      }
      return FailFound(at, byte, "a value");
    case State::AfterValue:
      if (byte == ',') {
        state_ = State::BeforeKey;
        return true;
      }
      if (byte == '}') return EndRow(onRow);
      return FailFound(at, byte, "',' or '}' after a value");
    case State::InString:
    case State::InNumber:
    case State::InWord: break;  // handled above
  }
  return true;
}

// Tells whether the name at `index` is new in the object; false means it was given before. While
// each name equals the last object's in the same place, nothing is stored, because those names
// were already found to differ from one another. The first name that departs from this order ends
// the shortcut for the rest of the object.
bool JsonReader::KeyTable::Insert(const std::vector<JsonMember>& members, size_t index,
                                  bool sameAsLast) {
  if (lastShape_ && sameAsLast) return true;
  // The names that were let through unstored have to be put in now, or a later key could repeat
  // one of them unnoticed.
  lastShape_ = false;
  // The members before, which are known to differ, then this one.
  for (; put_ < index; ++put_) Put(members, put_);
  ++put_;
  return Put(members, index);
}

size_t JsonReader::KeyTable::Hash(std::string_view name) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  // The shift binds tighter than the exclusive or. The upper half is folded into the lower because
  // only the low bits choose a slot.
  return static_cast<size_t>(hash ^ hash >> 32);
}

// A slot holds a member's index plus one, so that 0 can mean empty. Indexes are kept and not
// views, as the vector of members may move its strings when it grows.
bool JsonReader::KeyTable::Put(const std::vector<JsonMember>& members, size_t index) {
  // At most half full: room for twice the members, a power of two.
  if (2 * (used_.size() + 1) > slots_.size()) {
    // The first name makes 64 slots. The 33rd finds 2 * 33 = 66 > 64 and doubles them to 128, and
    // each old name is placed again, since the wider mask can send it elsewhere. The size must
    // stay a power of two for the mask to work.
    std::vector<uint32_t> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    used_.clear();
    for (const uint32_t member : old) {
      if (member == 0) continue;
      size_t at = Hash(members[member - 1].name) & (slots_.size() - 1);
      while (slots_[at] != 0) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = member;
      used_.push_back(at);
    }
  }
  const std::string_view name = members[index].name;
  const size_t mask = slots_.size() - 1;
  // Goes from slot to slot until the name or an empty slot is found. It always ends, as at least
  // half of the slots are empty.
  for (size_t at = Hash(name) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == 0) {
      slots_[at] = static_cast<uint32_t>(index + 1);
      used_.push_back(at);
      return true;
    }
    if (members[slots_[at] - 1].name == name) return false;
  }
}

void JsonReader::KeyTable::Clear() {
  // Empties only the slots in use, so a small object after a very large one does not pay for the
  // size of the table.
  for (const size_t at : used_) slots_[at] = 0;
  used_.clear();
  lastShape_ = true;
  put_ = 0;
}

// The members of the last object are left in place on purpose: TakePlainMember compares its keys
// with their names. The table, the member count and the byte count must all start again here.
bool JsonReader::StartRow(const TextPosition& at) {
  memberCount_ = 0;
  row_.position = at;
  row_.number = ++elements_;
  keys_.Clear();
  rowBytes_ = 0;
  state_ = State::BeforeFirstKey;
  return true;
}

bool JsonReader::StartKey(const TextPosition& at) {
  if (memberCount_ == limits_.maxValues) {
    return input_.Fail(
        at, "this object has more than " + std::to_string(limits_.maxValues) + " members");
  }
  // The old name has to be cleared, as Append adds to whatever is there. This key can then no
  // longer be compared with the last object's, which is why EndString passes false to Insert.
  NewMember(at).name.clear();
  tokenStart_ = at;
  inKey_ = true;
  stringPart_ = StringPart::Plain;
  state_ = State::InString;
  return true;
}

// The next member of the object, its name beginning at `at`, in the place
// of the last object's where there is one, so that its texts keep their
// memory (and its name is still there to compare).
JsonMember& JsonReader::NewMember(const TextPosition& at) {
  if (memberCount_ == row_.members.size()) row_.members.emplace_back();
  JsonMember& member = row_.members[memberCount_++];
  member.value.clear();
  member.isNumber = false;
  member.namePosition = at;
  return member;
}

bool JsonReader::EndRow(const RowHandler& onRow) {
  // Drops members left over from a longer object before, which the handler would otherwise see as
  // part of this one. It also makes row_ hold exactly the names the next object is compared with.
  row_.members.resize(memberCount_);
  // The row is lent for this call only, since the next object is written over it. A handler that
  // keeps views into its texts must be done with them when it returns.
  onRow(row_);
  state_ = State::AfterRow;
  return true;
}

bool JsonReader::RefuseElement(const TextPosition& at) {
  // StartRow counts only objects, at their opening brace, so the element refused here is one more
  // than the count: in [{}, 5] it is element 2.
  return input_.Fail(at, "element " + std::to_string(elements_ + 1) +
                             " of the array is not an object; the file must be an array of "
                             "objects, one per forum");
}

bool JsonReader::FailUnpairedHalf() {
  return input_.Fail(pairStart_, Hex("\\u%04X", highSurrogate_) +
                                     " is the first half of a surrogate pair, but no second "
                                     "half \\uDC00 to \\uDFFF follows it");
}

bool JsonReader::FailFound(const TextPosition& at, char byte, const std::string& expected) {
  return input_.Fail(at, "expected " + expected + ", found " + Describe(byte));
}

// Counts the bytes of names and values together as they are stored, after escapes are resolved. A
// row of exactly the limit is accepted; the next byte is refused.
bool JsonReader::Append(char byte, const TextPosition& at) {
  if (++rowBytes_ > limits_.maxRowBytes) {
    return input_.Fail(
        at, "this object is longer than " + std::to_string(limits_.maxRowBytes) + " bytes");
  }
  (inKey_ ? Member().name : Member().value) += byte;
  return true;
}

// A code point may give several bytes, and each one counts towards the row's limit.
bool JsonReader::AppendCodePoint(char32_t code, const TextPosition& at) {
  std::string bytes;
  AppendUtf8(bytes, code);
  for (const char byte : bytes) {
    if (!Append(byte, at)) return false;
  }
  return true;
}

bool JsonReader::StepString(char byte, const TextPosition& at) {
  switch (stringPart_) {
    case StringPart::Plain:
      if (byte == '"') return EndString();
      if (byte == '\\') {
        escapeStart_ = at;
        stringPart_ = StringPart::Escape;
        return true;
      }
      if (byte == '\n') {
        return input_.Fail(at, "a line ends inside a string; is its closing quote missing?");
      }
      if (static_cast<unsigned char>(byte) < 0x20) {
        return input_.Fail(at, Describe(byte) + " inside a string must be written as an escape, " +
                                   Hex("\\u%04X", static_cast<unsigned char>(byte)));
      }
      return Append(byte, at);
    case StringPart::Escape: {
      stringPart_ = StringPart::Plain;
      switch (byte) {
        case '"':
        case '\\':
        case '/': return Append(byte, at);
        case 'b': return Append('\b', at);
        case 'f': return Append('\f', at);
        case 'n': return Append('\n', at);
        case 'r': return Append('\r', at);
        case 't': return Append('\t', at);
        case 'u':
          stringPart_ = StringPart::Hex;
          hex_ = 0;
          hexDigits_ = 0;
          return true;
        default:
          return input_.Fail(escapeStart_, "a backslash followed by " + Describe(byte) +
                                               " is not an escape; a backslash itself is "
                                               "written \\\\");
      }
    }
    case StringPart::Hex:
    case StringPart::PairHex: return StepHex(byte, at);
    case StringPart::PairBackslash:
    case StringPart::PairU: {
      const char expected = stringPart_ == StringPart::PairBackslash ? '\\' : 'u';
      if (byte != expected) return FailUnpairedHalf();
      if (expected == '\\') {
        escapeStart_ = at;
        stringPart_ = StringPart::PairU;
      } else {
        stringPart_ = StringPart::PairHex;
        hex_ = 0;
        hexDigits_ = 0;
      }
      return true;
    }
  }
  return true;
}

bool JsonReader::StepHex(char byte, const TextPosition& at) {
  const int digit = HexValue(byte);
  if (digit < 0) {
    return input_.Fail(escapeStart_, "\\u must be followed by four hexadecimal digits");
  }
  hex_ = hex_ * 16 + static_cast<uint32_t>(digit);
  if (++hexDigits_ < 4) return true;
  const bool high = hex_ >= 0xD800 && hex_ <= 0xDBFF;
  const bool low = hex_ >= 0xDC00 && hex_ <= 0xDFFF;
  if (stringPart_ == StringPart::PairHex) {
    if (!low) return FailUnpairedHalf();
    stringPart_ = StringPart::Plain;
    return AppendCodePoint(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (hex_ - 0xDC00), at);
  }
  if (high) {
    highSurrogate_ = hex_;
    // The second half's escape will overwrite escapeStart_, and a refusal of the pair should point
    // at its first half.
    pairStart_ = escapeStart_;
    stringPart_ = StringPart::PairBackslash;
    return true;
  }
  if (low) {
    return input_.Fail(escapeStart_, Hex("\\u%04X", hex_) +
                                         " is the second half of a surrogate pair, and its first "
                                         "half is missing");
  }
  stringPart_ = StringPart::Plain;
  return AppendCodePoint(hex_, at);
}

bool JsonReader::EndString() {
  if (!inKey_) {
    state_ = State::AfterValue;
    return true;
  }
  if (!keys_.Insert(row_.members, memberCount_ - 1, false)) {
    return input_.Fail(Member().namePosition,
                       "the key " + Quoted(Member().name) + " appears twice in this object");
  }
  inKey_ = false;
  state_ = State::AfterKey;
  return true;
}

// `ended`: the byte is not part of the number (the number is complete).
bool JsonReader::StepNumber(char byte, const TextPosition& at, bool& ended) {
  const bool digit = IsDigit(byte);
  const bool exponent = byte == 'e' || byte == 'E';
  switch (numberPart_) {
    case NumberPart::Minus:
      if (!digit) return input_.Fail(at, "a minus sign must be followed by a digit");
      numberPart_ = byte == '0' ? NumberPart::Zero : NumberPart::Integer;
      break;
    case NumberPart::Zero:
    case NumberPart::Integer:
      if (digit && numberPart_ == NumberPart::Zero) {
        return input_.Fail(at, "a number must not begin with 0 followed by more digits");
      }
      if (digit) break;
      if (byte == '.') {
        numberPart_ = NumberPart::Point;
      } else if (exponent) {
        numberPart_ = NumberPart::ExponentMark;
      } else {
        // Any other byte ends the number without being judged here; in 12x the x is refused by
        // Step as neither a comma nor a brace.
        ended = true;
        return true;
      }
      break;
    case NumberPart::Point:
      if (!digit) return input_.Fail(at, "a decimal point must be followed by a digit");
      numberPart_ = NumberPart::Fraction;
      break;
    case NumberPart::Fraction:
      if (digit) break;
      if (!exponent) {
        ended = true;
        return true;
      }
      numberPart_ = NumberPart::ExponentMark;
      break;
    case NumberPart::ExponentMark:
      if (byte == '+' || byte == '-') {
        numberPart_ = NumberPart::ExponentSign;
        break;
      }
      [[fallthrough]];
    case NumberPart::ExponentSign:
      if (!digit) return input_.Fail(at, "the exponent of a number must have digits");
      numberPart_ = NumberPart::Exponent;
      break;
    case NumberPart::Exponent:
      if (!digit) {
        ended = true;
        return true;
      }
      break;
  }
  // Once cleared it stays so, and 1e1 is refused although its value is whole. The number is still
  // read to its end, so that the message can show it.
  if (!digit) integer_ = false;  // a point, an exponent mark or its sign
  return Append(byte, at);
}

// The digits stay as text and are never converted, so a number of any length cannot overflow here.
// Only the message shortens a long one, to 24 characters.
bool JsonReader::EndNumber() {
  JsonMember& member = Member();
  if (!integer_) {
    const std::string shown =
        member.value.size() <= 24 ? member.value : member.value.substr(0, 24) + "...";
    return input_.Fail(tokenStart_, "the value of " + Quoted(member.name) + " is " + shown +
                                        ", which is not an integer; " + std::string(ValueKinds));
  }
  member.isNumber = true;
  return true;
}

// Every word ends in a refusal, and is read on only to choose the message. The names true, false
// and null are matched in full to be named; any other word fails at the first byte that differs.
bool JsonReader::StepWord(char byte) {
  if (byte != word_[wordMatched_]) return input_.Fail(tokenStart_, std::string(BareWord));
  if (++wordMatched_ < word_.size()) return true;
  std::string message = "the value of " + Quoted(Member().name) + " is " + std::string(word_) +
                        "; " + std::string(ValueKinds);
  if (word_ == "null") message += " (leave the key out to keep the field as it is)";
  return input_.Fail(tokenStart_, message);
}

}  // namespace quorbis
