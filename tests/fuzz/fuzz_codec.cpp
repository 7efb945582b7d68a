// The record codec on arbitrary bytes. Input: the field (byte mod the number
// of fields), a byte of switches (bit 0: the directory a path names exists,
// bit 1: the value goes to the dialog's rule instead of the typed-text rule),
// the value's length (byte mod 64), the value, then the record; missing
// record bytes are NUL, bytes past one record are ignored.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "invariant.h"
#include "record/encoding.h"
#include "record/field_views.h"
#include "record/write_rule.h"
#include "support/text.h"

namespace {

using namespace quorbis;

constexpr size_t HeaderSize = 3;
constexpr size_t MaxValue = 64;

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The views of any record: cells of the column's width, a value without
// trailing blanks that counts as no change.
void CheckViews(const ForumField& field, const std::string& record) {
  const std::string list = ListView(field, record);
  const size_t columns = field.kind == FieldKind::Integer ? 3 : static_cast<size_t>(field.width);
  FUZZ_REQUIRE(list.size() == columns);
  const std::string value = ValueView(field, record);
  FUZZ_REQUIRE(value.empty() || value.back() != ' ');
  FUZZ_REQUIRE(EqualsValueView(field, record, value));
  if (field.kind == FieldKind::Integer) {
    const auto stored = static_cast<int16_t>(ReadUint16(FieldBytes(field, record), 0));
    FUZZ_REQUIRE(value == std::to_string(stored));
  }
}

// Accepted bytes fill the field exactly in its encoding, and once written
// they are no change.
void CheckAccepted(const ForumField& field, const std::string& bytes, std::string& record) {
  FUZZ_REQUIRE(bytes.size() == static_cast<size_t>(field.size));
  if (field.kind != FieldKind::Integer) FUZZ_REQUIRE(bytes.back() == '\0');
  if (field.kind == FieldKind::Flag) FUZZ_REQUIRE(bytes[0] == 'Y' || bytes[0] == 'N');
  if (field.kind == FieldKind::Integer) {
    const uint16_t number = ReadUint16(bytes, 0);
    FUZZ_REQUIRE(number <= field.bound);
  }
  FUZZ_REQUIRE(!ChangesStored(field, bytes, bytes));
  record.replace(static_cast<size_t>(field.offset), bytes.size(), bytes);
  FUZZ_REQUIRE(!ChangesStored(field, bytes, FieldBytes(field, record)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto byte = [&](size_t k) -> unsigned { return k < size ? data[k] : 0; };
  const ForumField& field = ForumFields[byte(0) % std::size(ForumFields)];
  const bool dirExists = (byte(1) & 1) != 0;
  const bool dialogRule = (byte(1) & 2) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view afterHeader = input.substr(std::min(size, HeaderSize));
  const std::string_view text = afterHeader.substr(0, byte(2) % MaxValue);
  std::string record(RecordSize, '\0');
  const std::string_view stored = afterHeader.substr(text.size()).substr(0, record.size());
  record.replace(0, stored.size(), stored);

  CheckViews(field, record);

  int asked = 0;
  const DirExistsCheck dirs = [&](std::string_view) {
    ++asked;
    return dirExists;
  };
  const Result<std::string> rule =
      dialogRule ? EncodeValue(field, text, dirs) : EncodeTypedText(field, text, dirs);
  if (field.kind != FieldKind::Path) FUZZ_REQUIRE(asked == 0);
  FUZZ_REQUIRE(asked <= 1);
  if (!rule) {
    FUZZ_REQUIRE(!rule.error().what.empty());
    if (!field.changeable) FUZZ_REQUIRE(rule.error().what == "this field cannot be changed");
    return 0;
  }
  FUZZ_REQUIRE(field.changeable);
  CheckAccepted(field, *rule, record);
  CheckViews(field, record);

  if (dialogRule) {
    // The dialog's value is stored as given, cut or padded to the width.
    if (IsTextKind(field.kind)) {
      const auto width = static_cast<size_t>(field.width);
      const std::string_view kept = text.substr(0, width);
      FUZZ_REQUIRE(rule->compare(0, kept.size(), kept) == 0);
      FUZZ_REQUIRE(rule->find_first_not_of(' ', kept.size()) == width);
    }
    return 0;
  }

  // A typed text is what the dialog would deliver: blanks around it removed,
  // letters upper-cased. Its value reads back as that text, a number as its
  // digits, and the dialog's rule takes it to the same bytes.
  const std::string typed = UpperCased(TrimBlanks(text));
  const Result<std::string> asDialog = EncodeValue(field, typed, dirs);
  FUZZ_REQUIRE(asDialog && *asDialog == *rule);
  const std::string value = ValueView(field, record);
  if (field.kind == FieldKind::Integer) {
    std::string digits;
    for (const char c : typed) {
      if (c != ' ') digits += c;
    }
    FUZZ_REQUIRE(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos);
    FUZZ_REQUIRE(value == std::to_string(std::stoi(digits)));
  } else {
    FUZZ_REQUIRE(value == typed);
    FUZZ_REQUIRE(EqualsValueView(field, record, typed));
  }
  return 0;
}
