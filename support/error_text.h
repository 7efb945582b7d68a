// One-line descriptions of the operating system's (DOS extended) error codes:
// the program's one table of error texts.
#pragma once

#include <string>
#include <string_view>

namespace quorbis {

// Only the low 8 bits of the code count; a code without an entry of its own
// (255 included) gives "Unknown error".
std::string_view ErrorText(int code);

// The words for a failure of the host system, for the program's messages:
// the text ErrorText gives for the DOS error code that means the same as
// `errnoValue` (ENOENT "File not found", EACCES "Access denied (...)", EROFS
// "Disk is write-protected", ...). An errno that no DOS code means (ENOSPC,
// EISDIR, ELOOP, ENAMETOOLONG, ENXIO, ...) keeps the host's own wording, so
// that a message never says less than the system did.
std::string SystemErrorText(int errnoValue);

}  // namespace quorbis
