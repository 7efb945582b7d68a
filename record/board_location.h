// Where a board's files are, found one way for the editor and the tools: the
// board directory (the one holding VIVEDI.CNF), the configuration read from
// it, the drives its DOS paths use, and the forum data file, resolved once.
#pragma once

#include <string>
#include <string_view>

#include "record/config_file.h"
#include "support/file_ops.h"
#include "support/posix_files.h"
#include "support/result.h"
#include "support/safe_replace.h"

namespace quorbis {

inline constexpr std::string_view ConfigFileName = "VIVEDI.CNF";
inline constexpr std::string_view WorkFileName = "TMPFORUM.DAT";

// The board directory when none is named for certain: `requested` when it
// names an existing directory; otherwise the program's own directory when
// `requested` is not empty or that directory holds the configuration (a copy
// of the program kept in the board directory), else the current directory (a
// program installed once for several boards, started in one of them).
std::string ChooseBoardDirectory(const FileOperations& files, const std::string& programDir,
                                 const std::string& requested);

// A board: its files' names and, once it is opened, its configuration.
struct BoardLocation {
  std::string directory;   // as given or found; messages name files under it
  std::string configPath;  // directory + "/VIVEDI.CNF"
  std::string workPath;    // directory + "/TMPFORUM.DAT", the editor's working copy
  ForumConfig config;
  std::string forumDataPath;  // the DOS name built from the configuration: C:\ORV\FORUM.DAT
};

// The names of the board's files in `directory`, nothing read yet.
BoardLocation NameBoardFiles(const std::string& directory);

// Reads the configuration of the board in `directory` and takes the board's
// drive from its directory field, inferring that drive's root from the
// board directory where no variable names it (into files.drives()). The
// configuration is opened without waiting, so that a pipe or device in its
// place cannot stall the start. Fails with ENOENT when `directory` is no
// board (no such directory, or no configuration in it that can be opened),
// with code 0 when the configuration ends before the forum count, and with
// the errno of its read when it cannot be read (ENODEV: it is not a regular
// file). A configuration that counts no forums opens: the callers refuse it.
Result<BoardLocation> OpenBoard(FileOperations& files, const std::string& directory);

// The board directory itself, held open: the lock and the working copy live
// there.
Result<FileDescriptor> OpenBoardDirectory(const FileOperations& files, const BoardLocation& board);

// The forum data file with its symbolic links resolved, once, so that every
// later look and the save see this file; the errno when the name leads
// nowhere.
Result<ReplaceTarget> ResolveForumData(const FileOperations& files, const BoardLocation& board);

}  // namespace quorbis
