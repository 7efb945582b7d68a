#include "tools/board/board_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "support/ascii_case.h"
#include "support/backups.h"
#include "support/board_lock.h"
#include "support/work_file.h"

namespace quorbis {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The names the board keeps in its directory, the forum data file's
// (`dataNames`, as found and as the configuration spells it) beside it.
std::vector<std::string> KeptNames(const std::vector<std::string>& dataNames) {
  std::vector<std::string> names{std::string(ConfigFileName), std::string(WorkFileName),
                                 std::string(BoardLock::FileName)};
  for (const std::string& data : dataNames) {
    names.push_back(data);
    for (int number = 1; number <= MaxBackupCount; ++number) {
      names.push_back(BackupName(data, number));
    }
  }
  return names;
}

// Whether `name` is one of the names `kept` (KeptNames of `dataNames`) or
// another name the board gives a file of its own.
bool IsKeptName(std::string_view name, const std::vector<std::string>& kept,
                const std::vector<std::string>& dataNames) {
  for (const std::string& keptName : kept) {
    if (EqualsIgnoringCase(name, keptName)) return true;
  }
  // The edits kept after a save that did not happen: TMPFORUM.SAV, .S01 to .S99.
  if (IsKeptCopyName(name, std::string(WorkFileName))) return true;
  // A save's new file before its rename, .FORUM.DAT.new-XXXXXX, and the
  // file it replaces until it is named B01, .FORUM.DAT.old-XXXXXX.
  for (const std::string& data : dataNames) {
    if (StartsWithIgnoringCase(name, "." + data + ".new-") ||
        StartsWithIgnoringCase(name, "." + data + ".old-")) {
      return true;
    }
  }
  return false;
}

// Whether one of the names the board keeps in `directory` (an entry itself,
// a link not followed) is the file `target`.
bool KeepsAs(int directory, const struct stat& target, const std::vector<std::string>& kept,
             const std::vector<std::string>& dataNames) {
  const int fd = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  struct CloseDirectory {
    void operator()(DIR* entries) const { ::closedir(entries); }
  };
  std::unique_ptr<DIR, CloseDirectory> entries(::fdopendir(fd));
  if (!entries) {
    ::close(fd);
    return false;
  }
  ::rewinddir(entries.get());
  while (const dirent* entry = ::readdir(entries.get())) {
    struct stat info {};
    if (IsKeptName(entry->d_name, kept, dataNames) &&
        ::fstatat(directory, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(info, target)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsBoardFile(const std::string& path, const ToolBoard& board) {
  const std::vector<std::string> dataNames{board.target().name(),
                                           NameOf(board.location().forumDataPath)};
  const std::vector<std::string> kept = KeptNames(dataNames);
  const int boardDirectory = board.session().directory();
  struct stat boardInfo {};
  const bool haveBoard = boardDirectory >= 0 && ::fstat(boardDirectory, &boardInfo) == 0;
  struct stat dataInfo {};
  const bool haveData = ::fstat(board.target().directory(), &dataInfo) == 0;

  // By name, whether the file exists or not.
  struct stat directory {};
  if (::stat(DirectoryOf(path).c_str(), &directory) == 0 &&
      ((haveBoard && SameFile(directory, boardInfo)) ||
       (haveData && SameFile(directory, dataInfo))) &&
      IsKeptName(NameOf(path), kept, dataNames)) {
    return true;
  }

  // By identity, for a file reached by another name or through links.
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return false;
  struct stat config {};
  const std::optional<std::string> configHost = board.files().Resolve(board.location().configPath);
  if (SameFile(target, board.dataInfo()) ||
      (configHost && ::stat(configHost->c_str(), &config) == 0 && SameFile(target, config))) {
    return true;
  }
  return KeepsAs(board.target().directory(), target, kept, dataNames) ||
         (haveBoard && KeepsAs(boardDirectory, target, kept, dataNames));
}

}  // namespace quorbis
