// Where a board's files are, found one way for the editor and the tools: the
// board directory (the one holding VIVEDI.CNF), the configuration read from
// it, the drives its DOS paths use, and the forum data file, resolved once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "record/config_file.h"
#include "support/file_ops.h"
#include "support/posix_files.h"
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

enum class BoardOpening {
  Opened,
  NotABoard,         // no such directory, or no configuration file in it
  ConfigUnreadable,  // cannot be read, or is not a regular file
  ConfigIncomplete,  // ends before the forum count
  NoForums,          // the configuration counts none
};

// A board whose configuration has been read.
struct BoardLocation {
  std::string directory;   // as given or found; messages name files under it
  std::string configPath;  // directory + "/VIVEDI.CNF"
  std::string workPath;    // directory + "/TMPFORUM.DAT", the editor's working copy
  ForumConfig config;
  std::string forumDataPath;  // the DOS name built from the configuration: C:\ORV\FORUM.DAT
};

// Reads the configuration of the board in `directory` and, when it is read,
// takes the board's drive from its directory field and infers that drive's
// root from the board directory where no variable names it (into
// files.drives()). The configuration is opened without waiting, so that a
// pipe or device in its place cannot stall the start.
BoardOpening OpenBoard(FileOperations& files, const std::string& directory, BoardLocation& board);

// The board directory itself, held open: the lock and the working copy live
// there. Not open when it cannot be opened (errno set).
FileDescriptor OpenBoardDirectory(const FileOperations& files, const BoardLocation& board);

// The forum data file with its symbolic links resolved, once, so that every
// later look and the save see this file. Nothing, with `error` set, when the
// name leads nowhere.
std::optional<ReplaceTarget> ResolveForumData(const FileOperations& files,
                                              const BoardLocation& board, int& error);

}  // namespace quorbis
