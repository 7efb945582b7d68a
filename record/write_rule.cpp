/*
 * Turns a value into the bytes a field stores, or into an Error that quotes the value in UTF-8.
 * Both public encoders end in one shared routine: EncodeValue hands its value straight on, while
 * EncodeTypedText first trims, upper-cases and checks it against the value field. The caller's own
 * spelling travels beside the text being encoded, so that a refusal shows the letters as they were
 * given. Nothing is kept between calls.
 */
#include "record/write_rule.h"

#include <optional>

#include "record/encoding.h"
#include "support/ascii_case.h"
#include "support/char_class.h"
#include "support/cp437.h"
#include "support/date.h"
#include "support/text.h"

namespace quorbis {

namespace {

std::string Quoted(std::string_view bytes) { return '"' + cp437::ToUtf8(bytes) + '"'; }

std::string Characters(int count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

// `because` brings its own leading blank: Q with " is not Y or N" gives "Q" is not Y or N.
Error Refuse(std::string_view shown, std::string_view because) {
  return Error::Because(Quoted(shown) + std::string(because));
}

// `shown` is the value as the caller gave it, for the message.
Result<std::string> Encode(const ForumField& field, std::string_view value, std::string_view shown,
                           const DirExistsCheck& dirExists) {
  if (!field.changeable) {
    return Error::Because("this field cannot be changed");
  }
  // Blanks alone, once EncodeTypedText has trimmed them, end here too, so it cannot blank out a
  // field.
  if (value.empty()) return Error::Because("the value is empty");
  switch (field.kind) {
    case FieldKind::Flag:
      if (value != "Y" && value != "N") return Refuse(shown, " is not Y or N");
      return FlagBytes(value[0]);
    case FieldKind::Integer: {
      // A value that does not fit 16 bits is refused like one beyond the bound.
      const std::optional<int16_t> number =
          RoundHalfEvenToInt16(LeadingNumberSkippingBlanks(value));
      // The bound is held against the rounded number: with a bound of 99, a value that rounds to
      // 100 is refused.
      if (!number || *number < 0 || *number > field.bound) {
        return Refuse(shown, " is not a number from 0 to " + std::to_string(field.bound));
      }
      return Uint16Bytes(static_cast<uint16_t>(*number));
    }
    case FieldKind::Date:
      if (!IsValidDate(value)) {
        return Refuse(shown, " is not a valid date (mm/dd/yy)");
      }
      break;
    case FieldKind::Path:
      if (!dirExists(value)) {
        return Error::Because("the directory " + Quoted(shown) + " does not exist");
      }
      break;
    case FieldKind::Text: break;
  }
  // Dates and paths that passed their check are stored as text, like plain texts.
  return TextFieldBytes(value, static_cast<size_t>(field.width));
}

}  // namespace

Result<std::string> EncodeValue(const ForumField& field, std::string_view value,
                                const DirExistsCheck& dirExists) {
  return Encode(field, value, value, dirExists);
}

Result<std::string> EncodeTypedText(const ForumField& field, std::string_view text,
                                    const DirExistsCheck& dirExists) {
  const std::string_view trimmed = TrimBlanks(text);
  std::string typed(trimmed);
  for (char& c : typed) c = UpperAscii(c);
  // A flag's own rule (Y or N) is narrower than what its value field admits.
  if (field.changeable && !typed.empty() && field.kind != FieldKind::Flag) {
    // One PC byte is one character, so the byte count is the length typed.
    if (typed.size() > static_cast<size_t>(field.inputWidth)) {
      return Refuse(trimmed, " is longer than " + Characters(field.inputWidth));
    }
    // Tests the letters as given, before upper-casing, so the message quotes the very character
    // typed.
    for (const char c : trimmed) {
      if (c != ' ' && !Typable(static_cast<uint8_t>(c), field.classMask)) {
        return Refuse(trimmed, " holds " + Quoted(std::string_view(&c, 1)) +
                                   ", which cannot be typed in this field");
      }
    }
  }
  return Encode(field, typed, trimmed, dirExists);
}

bool IsValidDate(std::string_view value) {
  if (value.find('/') != 2 || value.find('/', 3) != 5) return false;
  const std::optional<int16_t> month =
      RoundHalfEvenToInt16(LeadingNumberSkippingBlanks(value.substr(0, 2)));
  const std::optional<int16_t> day =
      RoundHalfEvenToInt16(LeadingNumberSkippingBlanks(value.substr(3, 2)));
  // The slash tests ensure at least six characters, so size() - 2 cannot wrap below zero.
  const std::optional<int16_t> year =
      RoundHalfEvenToInt16(LeadingNumberSkippingBlanks(value.substr(value.size() - 2)));
  if (!month || !day || !year) return false;
  return CheckDate(*month, *day, *year);
}

bool ChangesStored(const ForumField& field, std::string_view accepted, std::string_view stored) {
  const auto width = static_cast<size_t>(field.width);
  // Padding counts: at width 4, AB followed by two blanks differs from AB followed by two NULs.
  return accepted.substr(0, width) != stored.substr(0, width);
}

}  // namespace quorbis
