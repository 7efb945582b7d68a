/*
 * Converts the text to code page 437 first, refusing with the converter's own message, and only
 * then applies the typed-value rule, with directory lookups going through `files`.
 */
#include "tools/field_edit.h"

#include "tools/pc_text.h"

namespace quorbis {

RuleResult EncodeToolValue(const ForumField& field, std::string_view utf8,
                           const FileOperations& files) {
  const Parsed<std::string> bytes = PcBytesFromUtf8(utf8);
  if (!bytes) return RuleResult::Refused(RefusalReason::Untypable, bytes.error);
  return EncodeTypedText(field, *bytes.value,
                         [&files](std::string_view name) { return files.TypedDirExists(name); });
}

}  // namespace quorbis
