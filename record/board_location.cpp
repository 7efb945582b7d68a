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
  std::error_code failed;
  const std::filesystem::path current = std::filesystem::current_path(failed);
  return failed ? programDir : current.string();
}

BoardOpening OpenBoard(FileOperations& files, const std::string& directory, BoardLocation& board) {
  board.directory = directory;
  board.configPath = directory + "/" + std::string(ConfigFileName);
  board.workPath = directory + "/" + std::string(WorkFileName);
  if (!files.DirExists(directory) || !files.FileExists(board.configPath)) {
    return BoardOpening::NotABoard;
  }

  const std::optional<std::string> hostConfig = files.Resolve(board.configPath);
  if (!hostConfig) return BoardOpening::ConfigUnreadable;
  FileDescriptor in(
      OpenRetrying(hostConfig->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in.ok()) return BoardOpening::ConfigUnreadable;
  const ConfigRead read = ReadConfig(in.get());
  switch (read.result) {
    case ConfigReadResult::Read: break;
    case ConfigReadResult::Unreadable: return BoardOpening::ConfigUnreadable;
    case ConfigReadResult::TooShort: return BoardOpening::ConfigIncomplete;
  }
  board.config = read.config;
  if (board.config.forumCount == 0) return BoardOpening::NoForums;

  board.forumDataPath = BuildForumDataPath(board.config);
  files.drives().InferFromBoard(files.Resolve(directory).value_or(directory),
                                board.config.directory);
  return BoardOpening::Opened;
}

FileDescriptor OpenBoardDirectory(const FileOperations& files, const BoardLocation& board) {
  const std::string host = files.Resolve(board.directory).value_or(board.directory);
  return FileDescriptor(OpenRetrying(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<ReplaceTarget> ResolveForumData(const FileOperations& files,
                                              const BoardLocation& board, int& error) {
  const std::optional<std::string> host = files.Resolve(board.forumDataPath);
  if (!host) {
    error = ENOENT;
    return std::nullopt;
  }
  Result<ReplaceTarget> target = ReplaceTarget::Resolve(*host);
  if (!target) {
    error = target.code();
    return std::nullopt;
  }
  return std::move(*target);
}

}  // namespace quorbis
