// The files a board keeps beside its configuration and its forum data file,
// which no command may write over: an export aimed at one by a slip of the
// hand would destroy the board's data, its backups or an editor's work.
#pragma once

#include <string>

#include "tools/board/tool_board.h"

namespace quorbis {

// Whether the host path `path` is, or would become, one of the board's own
// files: the forum data file, VIVEDI.CNF, the working copy TMPFORUM.DAT and
// the kept edits TMPFORUM.SAV (.S01 ...), the numbered backups, the lock
// file and the temporary names of a save (the new file and the replaced
// one). A file that exists is compared by identity (device and inode, its
// links followed, so a symbolic or hard link is caught too); a name in the
// board directory or in the forum data file's is compared with those names
// as DOS sees them, without regard to case. The forum data file must have
// been opened (ToolBoard::OpenData).
bool IsBoardFile(const std::string& path, const ToolBoard& board);

}  // namespace quorbis
