#include "tools/board/board_files.h"

#include <sys/stat.h>

#include <optional>
#include <string_view>
#include <vector>

#include "support/ascii_case.h"
#include "support/backups.h"
#include "support/board_lock.h"
#include "support/file_info.h"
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
  const Result<std::vector<std::string>> names = EntryNames(
      directory, [&](std::string_view name) { return IsKeptName(name, kept, dataNames); });
  // A directory that cannot be listed shows no such name.
  if (!names) return false;
  for (const std::string& name : *names) {
    const Result<struct stat> info = StatusOfEntry(directory, name);
    if (info && SameFile(*info, target)) return true;
  }
  return false;
}

}  // namespace

bool IsBoardFile(const std::string& path, const ToolBoard& board) {
  const std::vector<std::string> dataNames{board.target().name(),
                                           NameOf(board.location().forumDataPath)};
  const std::vector<std::string> kept = KeptNames(dataNames);
  const int boardDirectory = board.session().directory();
  // Without a board directory held (-1) its status fails (EBADF).
  const Result<struct stat> boardInfo = StatusOfOpen(boardDirectory);
  const Result<struct stat> dataInfo = StatusOfOpen(board.target().directory());

  // By name, whether the file exists or not.
  const Result<struct stat> directory = StatusOfPath(DirectoryOf(path));
  if (directory &&
      ((boardInfo && SameFile(*directory, *boardInfo)) ||
       (dataInfo && SameFile(*directory, *dataInfo))) &&
      IsKeptName(NameOf(path), kept, dataNames)) {
    return true;
  }

  // By identity, for a file reached by another name or through links.
  const Result<struct stat> target = StatusOfPath(path);
  if (!target || !S_ISREG(target->st_mode)) return false;
  if (SameFile(*target, board.dataInfo())) return true;
  const std::optional<std::string> configHost = board.files().Resolve(board.location().configPath);
  if (configHost) {
    const Result<struct stat> config = StatusOfPath(*configHost);
    if (config && SameFile(*target, *config)) return true;
  }
  return KeepsAs(board.target().directory(), *target, kept, dataNames) ||
         (boardInfo && KeepsAs(boardDirectory, *target, kept, dataNames));
}

}  // namespace quorbis
