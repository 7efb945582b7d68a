#include "tools/board/field_edit.h"

#include <filesystem>
#include <system_error>

#include "support/ascii_case.h"
#include "support/text.h"
#include "tools/formats/message_text.h"
#include "tools/formats/pc_text.h"

namespace quorbis {

Result<std::string> EncodeToolValue(const ForumField& field, std::string_view utf8,
                                    const FileOperations& files) {
  const Result<std::string> bytes = PcBytesFromUtf8(utf8);
  if (!bytes) return bytes.error();
  // The rule asks for the directory last, so a directory found missing is
  // the refusal.
  bool directoryMissing = false;
  Result<std::string> result = EncodeTypedText(field, *bytes, [&](std::string_view name) {
    directoryMissing = !files.TypedDirExists(name);
    return !directoryMissing;
  });
  if (result) return result;
  // A date refused is told the stored form, for the file or the shell that
  // wrote it some other way (a spreadsheet's 1993-01-15).
  if (field.kind == FieldKind::Date) {
    return Error::Because(result.error().what + "; dates are MM/DD/YY, as 01/15/93");
  }
  if (!directoryMissing) return result;
  // As typed, for the spelling of the components that were not found.
  return Error::Because(result.error().what + LookedFor(TrimBlanks(*bytes), files.drives()));
}

std::string LookedFor(std::string_view dosPath, const DriveMap& drives) {
  dosPath = UpToNul(dosPath);
  // Names that are never looked up, as on DOS.
  if (HasEmptyComponent(dosPath)) return " (a doubled or trailing separator names no directory)";
  if (dosPath.find_first_of("?*") != std::string_view::npos) {
    return " (a wildcard names no directory)";
  }
  if (std::optional<std::string> host = ResolveDosName(dosPath, drives)) {
    // A name without a drive or a leading separator is looked up from the
    // current directory, which the message then names.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!host->starts_with('/') && !error) *host = (current / *host).string();
    return " (looked for " + Printable(*host) + ")";
  }
  // Only a name that begins with a drive can resolve nowhere.
  if (dosPath.size() < 2 || dosPath[1] != ':') return {};
  const std::string drive(1, UpperAscii(dosPath.front()));
  return " (drive " + drive + ": stands for no host directory: QUORBIS_DRIVE_" + drive +
         " is not set)";
}

}  // namespace quorbis
