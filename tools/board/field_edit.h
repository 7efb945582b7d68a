// A value for a field as the tools take it: UTF-8 text from a file or the
// command line, turned into the field's code page 437 bytes by the record
// layer's rule for a value typed in the edit dialog.
#pragma once

#include <string>
#include <string_view>

#include "record/forum_record.h"
#include "record/write_rule.h"
#include "support/file_ops.h"
#include "support/result.h"

namespace quorbis {

// The rule's outcome for `utf8` as if a sysop had typed it: its bytes, or
// the sentence that refuses it (no code page 437 glyph, too long, a
// character the field does not take, the field's own rule). A path's
// directory is looked up as the editor looks up a typed one.
Result<std::string> EncodeToolValue(const ForumField& field, std::string_view utf8,
                                    const FileOperations& files);

// Where a path the sysop typed was looked for on the host, for the message
// that it does not exist: " (looked for /srv/bbs/C/TMP)", or the drive that
// stands for no host directory, or why the name is not looked up at all.
std::string LookedFor(std::string_view dosPath, const DriveMap& drives);

}  // namespace quorbis
