/*
 * Builds the text fragments that describe a change: a label for the forum, a field's value before
 * and after, and counts. Values pass through ShownView, which decides on quoting, and FieldChange
 * joins two of them, adding raw bytes when the views alone would look the same.
 */
#include "tools/formats/change_lines.h"

#include <cstdio>

#include "record/field_views.h"
#include "support/cp437.h"
#include "support/text.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

constexpr size_t WholeValue = 1000;  // more characters than any field holds

}  // namespace

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    char pair[4];
    // Without the cast, a negative char would be widened with its sign and print as more than two
    // digits.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(byte));
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

std::string ForumLabel(int64_t forum, std::string_view record) {
  return ForumLabelOfName(forum, FieldBytes(ForumFields[0], record));
}

// The stored name is cut to the width of the name field, then trimmed and converted. A name that
// is blank leaves just the number, as in "forum 4".
std::string ForumLabelOfName(int64_t forum, std::string_view storedName) {
  std::string label = "forum " + std::to_string(forum);
  // The name as the export writes it (a NUL inside a blank), blanks around it removed.
  const std::string name = cp437::ToUtf8(
      TrimTrailingPadding(storedName.substr(0, static_cast<size_t>(ForumFields[0].width))));
  const std::string_view trimmed = TrimBlanks(name);
  if (!trimmed.empty()) label += " (" + Printable(trimmed) + ")";
  return label;
}

std::string ShownValue(const ForumField& field, std::string_view record) {
  return ShownView(field, ValueView(field, record));
}

std::string ShownView(const ForumField& field, std::string_view view) {
  if (field.kind == FieldKind::Integer) return std::string(view);
  // A flag such as Y is shown bare; one that is empty or holds a blank or a quote is quoted, so
  // that its extent can be seen.
  const bool bareFlag = field.kind == FieldKind::Flag && !view.empty() &&
                        view.find_first_of(" \"") == std::string::npos;
  return bareFlag ? Printable(view) : Quoted(view, WholeValue);
}

std::string FieldChange(const ForumField& field, std::string_view before, std::string_view after) {
  std::string line =
      std::string(field.name) + " " + ShownValue(field, before) + " -> " + ShownValue(field, after);
  // Different bytes can have the same view, and the line would then read alike on both sides of
  // the arrow; the hex shows what changed.
  if (ValueView(field, before) == ValueView(field, after)) {
    line += " (bytes " + HexBytes(FieldBytes(field, before)) + " -> " +
            HexBytes(FieldBytes(field, after)) + ")";
  }
  return line;
}

std::string ReservedChange() {
  return "the " + std::to_string(ReservedSize) + " reserved bytes from offset " +
         std::to_string(ReservedOffset) + " differ";
}

// Three changes in one forum give "3 changes in 1 forum"; with no changes the forums are left out.
std::string ChangeCount(int64_t changes, int64_t forums) {
  if (changes == 0) return "0 changes";
  return Counted(changes, "change", "changes") + " in " + Counted(forums, "forum", "forums");
}

}  // namespace quorbis
