// What `quorbis check` finds wrong with a board: the faults that make the
// board misbehave (errors) and the oddities that are harmless to it but
// likely mistakes (warnings).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_ops.h"
#include "tools/board/record_reader.h"

namespace quorbis {

enum class Severity { Error, Warning };

enum class FindingKind {
  MissingRecords,     // fewer whole records than the count
  ExtraRecords,       // more whole records than the count
  PartialRecord,      // a size that is not a multiple of 213
  NoSuchDirectory,    // a path that is set but names no directory
  MalformedPath,      // a path with an empty component or a wildcard
  BadFlag,            // a flag byte that is neither Y nor N
  OutOfRange,         // an integer outside 0..its bound
  InvalidDate,        // a subscription date that is set but invalid
  UntypableFileName,  // a message file name with characters the editor cannot type
  SharedMessageBase,  // two forums with one directory and message file name
  SameName,           // two forums with one name
  KeptChanges,        // a copy of edits that a save never wrote (TMPFORUM.SAV, ...)
  ForwardSlash,       // a path written with '/', which DOS programs may not take
};

struct Finding {
  Severity severity;
  FindingKind kind;
  int64_t forum = 0;       // 0 for a finding about the whole file
  std::string forumLabel;  // "forum 12 (Pascal Corner)", empty with forum 0
  std::string_view field;  // the field's stable name, empty for none
  std::string message;     // one plain sentence, without the forum
};

// Every finding of the forum data file that `records` reads (to its end),
// the file's first, then forum by forum and, within a forum, in the order
// of its fields. The forums checked are those of the `forumCount` the
// configuration counts that the file holds whole; a text field that is all
// blanks or NULs is unset and gives no finding of its own. `files` tells
// whether a path exists, by the rules for a typed path. A failed read ends
// the reading: records.status() then says why.
std::vector<Finding> CheckBoard(RecordReader& records, int32_t forumCount,
                                const FileOperations& files);

// "malformed-path" for MalformedPath and the like: the name scripts see.
std::string_view FindingKindName(FindingKind kind);

// "error" or "warning".
std::string_view SeverityName(Severity severity);

// The finding as check's line shows it, without the line end: "error:
// forum 12 (Pascal Corner): ..." (a finding about the whole file names
// `fileName`).
std::string FindingLine(const Finding& finding, std::string_view fileName);

}  // namespace quorbis
