/*
 * Finds and opens a board by joining names as text and passing them through Resolve. OpenBoard
 * fills a BoardLocation in stages: the fixed names, then the configuration, then forumDataPath
 * built from it. ResolveForumData reads that last field, so it belongs after a successful
 * OpenBoard. Where Resolve finds nothing, the board directory falls back to its plain name, while
 * the other files count as missing.
 */
#include "record/board_location.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>

namespace quorbis {

std::string ChooseBoardDirectory(const FileOperations& files, const std::string& programDir,
                                 const std::string& requested) {
  if (files.DirExists(requested)) return requested;
  if (!requested.empty() || files.FileExists(programDir + "/" + std::string(ConfigFileName))) {
    return programDir;
  }
  // With the error_code overload, a current directory that no longer exists yields programDir
  // instead of an exception.
  std::error_code failed;
  const std::filesystem::path current = std::filesystem::current_path(failed);
  return failed ? programDir : current.string();
}

BoardLocation NameBoardFiles(const std::string& directory) {
  BoardLocation board;
  board.directory = directory;
  board.configPath = directory + "/" + std::string(ConfigFileName);
  board.workPath = directory + "/" + std::string(WorkFileName);
  return board;
}

Result<BoardLocation> OpenBoard(FileOperations& files, const std::string& directory) {
  BoardLocation board = NameBoardFiles(directory);
  const Error noBoard{ENOENT, "find the board in " + directory};
  if (!files.DirExists(directory)) return noBoard;
  const std::optional<std::string> hostConfig = files.Resolve(board.configPath);
  if (!hostConfig) return noBoard;
  // A configuration that cannot be opened, or a directory in its place, is
  // none: the directory is no board.
  const Result<FileDescriptor> in =
      OpenRetrying(hostConfig->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!in) return noBoard;
  Result<ForumConfig> read = ReadConfig(in->get());
  // Opening a directory read-only succeeds, so it is ReadConfig that tells it apart. Its EISDIR
  // becomes the ENOENT of no board; ENODEV and code 0 pass through unchanged.
  if (read.code() == EISDIR) return noBoard;
  if (!read) return read.error();
  board.config = std::move(*read);

  board.forumDataPath = BuildForumDataPath(board.config);
  // Changes the drives inside `files`, so this comes before forumDataPath is resolved: that DOS
  // name may need the drive inferred here.
  files.drives().InferFromBoard(files.Resolve(directory).value_or(directory),
                                board.config.directory);
  return board;
}

Result<FileDescriptor> OpenBoardDirectory(const FileOperations& files, const BoardLocation& board) {
  const std::string host = files.Resolve(board.directory).value_or(board.directory);
  return OpenRetrying(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

Result<ReplaceTarget> ResolveForumData(const FileOperations& files, const BoardLocation& board) {
  const std::optional<std::string> host = files.Resolve(board.forumDataPath);
  if (!host) return Error{ENOENT, "find " + board.forumDataPath};
  return ReplaceTarget::Resolve(*host);
}

}  // namespace quorbis
