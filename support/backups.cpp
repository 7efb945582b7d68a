#include "support/backups.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "support/ascii_case.h"
#include "support/error_text.h"
#include "support/file_info.h"
#include "support/file_reading.h"
#include "support/safe_replace.h"

namespace quorbis {

namespace {

constexpr const char* Variable = "QUORBIS_BACKUPS";
constexpr size_t ShownLength = 20;  // of an invalid value in the warning

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Errors of a link that say the file system cannot link this file at all,
// where a copy can still be made.
bool CannotLinkHere(int error) {
  switch (error) {
    case EPERM:       // no hard links on this file system, or not allowed to this user
    case EMLINK:      // the file has as many links as it may
    case EXDEV:       // another mount of the same directory
    case EOPNOTSUPP:  // ENOTSUP
    case ENOSYS: return true;
    default: return false;
  }
}

BackupResult Failed(BackupResult result, const std::string& name, int error,
                    BackupResult::Refusal refusal = BackupResult::Refusal::None) {
  result.outcome = BackupResult::Outcome::Failed;
  result.failedName = name;
  result.error = error;
  result.refusal = refusal;
  return result;
}

// A backup copy takes the replaced file's owner, group, mode and times as
// far as the running user may; one the user could not give away is still a
// backup, its own.
void GiveOwnerModeAndTimes(int out, const struct stat& old) {
  // The owner first: a change of owner clears the set-ID bits.
  const uid_t owner = ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1);
  if (::fchown(out, owner, old.st_gid) != 0) {
    // A group the user is not in: the copy keeps the user's.
  }
  ::fchmod(out, old.st_mode & 07777);
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  ::futimens(out, times);
}

// The data file `dataName` opened for a copy, never through a link (ELOOP
// for a link under its name), with its status, whatever kind of file it is.
Result<OpenedFile> OpenDataFile(int directory, const std::string& dataName) {
  Result<FileDescriptor> opened = OpenAtRetrying(
      directory, dataName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!opened) return opened.error();
  const Result<struct stat> info = StatusOfOpen(opened->get());
  if (!info) return info.error();
  return OpenedFile{std::move(*opened), *info};
}

// The open data file `in` (a regular file of status `old`) copied to a new
// temporary file beside `dataName`, made exclusively and given the file's
// owner, mode and time stamp, and flushed to disk: the copy's name. Nothing
// is left behind on a failure.
Result<std::string> CopyToTemporary(int directory, const std::string& dataName, int in,
                                    const struct stat& old) {
  // Private until it holds the whole copy and its owner.
  Result<NamedFile> made = CreateTemporaryBeside(directory, dataName, O_WRONLY, 0600);
  if (!made) return made.error();
  FileDescriptor& out = made->file;
  std::vector<char> buffer(64 * 1024);
  Result<void> copied = CopyFrom(in, 0, out.get(), buffer);
  if (copied) {
    GiveOwnerModeAndTimes(out.get(), old);
    // A copy that is to stand for the file must be on the disk before it
    // gets a backup's name; a file system that cannot flush is no failure.
    copied = FlushToDisk(out.get());
  }
  if (Result<void> closed = out.Close(); copied) copied = std::move(closed);
  if (copied) return std::move(made->name);
  ::unlinkat(directory, made->name.c_str(), 0);
  return copied.error();
}

// Status of a name itself (a link not followed); none when there is no
// such name. The failures of this and the two below have the name
// concerned as their `what`.
Result<std::optional<struct stat>> StatusOf(int directory, const std::string& name) {
  const Result<struct stat> info = StatusOfEntry(directory, name);
  if (info) return std::optional<struct stat>(*info);
  if (info.code() == ENOENT) return std::optional<struct stat>();
  return Error{info.code(), name};
}

// Renames `from` to `to`, over what is there unless that is a directory.
Result<void> MoveOver(int directory, const std::string& from, const std::string& to) {
  const Result<std::optional<struct stat>> there = StatusOf(directory, to);
  if (!there) return there.error();
  if (*there) {
    if (S_ISDIR((*there)->st_mode)) return Error{EISDIR, to};
    // Two names of one file (left by a save that failed after its backup):
    // a rename between them would do nothing and leave both.
    const Result<std::optional<struct stat>> moving = StatusOf(directory, from);
    if (moving && *moving && SameFile(**moving, **there)) {
      if (::unlinkat(directory, from.c_str(), 0) != 0) return Error::FromErrno(from);
      return {};
    }
  }
  if (::renameat(directory, from.c_str(), directory, to.c_str()) != 0) {
    return Error::FromErrno(from);
  }
  return {};
}

// Moves backup `from`, where there is one, to the next number's name `to`.
// A name that is no regular file is removed instead, so that the backups
// hold regular files only; a directory is never removed or replaced.
Result<void> Shift(int directory, const std::string& from, const std::string& to) {
  const Result<std::optional<struct stat>> moving = StatusOf(directory, from);
  if (!moving) return moving.error();
  if (!*moving) return {};
  if (S_ISDIR((*moving)->st_mode)) return Error{EISDIR, from};
  if (!S_ISREG((*moving)->st_mode)) {
    if (::unlinkat(directory, from.c_str(), 0) != 0 && errno != ENOENT) {
      return Error::FromErrno(from);
    }
    return {};
  }
  return MoveOver(directory, from, to);
}

// ".forum.dat.old-" for the data file "forum.dat".
std::string KeptPrefix(const std::string& dataName) { return "." + dataName + ".old-"; }

// A fresh name of the kept pattern for `dataName`.
std::string FreshKeptName(const std::string& dataName) {
  return KeptPrefix(dataName) + UniqueSuffix();
}

// Whether `name` exists in `directory` (a link counts, not followed).
bool Present(int directory, const std::string& name) {
  struct stat info {};
  return ::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

}  // namespace

BackupSetting BackupSetting::FromEnvironment(
    const std::function<const char*(const char*)>& lookup) {
  const char* value = lookup ? lookup(Variable) : std::getenv(Variable);
  BackupSetting setting;
  if (value == nullptr || value[0] == '\0') return setting;
  if (value[0] >= '0' && value[0] <= '9' && value[1] == '\0') {
    setting.count = value[0] - '0';
    return setting;
  }
  setting.invalid = true;
  const std::string_view given(value);
  for (const char c : given.substr(0, ShownLength)) {
    setting.given += c >= ' ' && c <= '~' ? c : '?';
  }
  if (given.size() > ShownLength) setting.given += "...";
  return setting;
}

std::string BackupSetting::Warning() const {
  if (!invalid) return {};
  return std::string(Variable) + "=\"" + given + "\" is not a number from 0 to " +
         std::to_string(MaxBackupCount) + "; " + std::to_string(count) + " backups are kept";
}

std::string BackupName(std::string_view dataName, int number) {
  size_t dot = dataName.rfind('.');
  if (dot == 0) dot = std::string_view::npos;  // ".name" is a hidden name, not an extension
  const std::string_view base = dataName.substr(0, dot);
  const std::string_view decides =
      dot == std::string_view::npos ? dataName : dataName.substr(dot + 1);
  const bool lower = std::any_of(decides.begin(), decides.end(), IsLower) &&
                     std::none_of(decides.begin(), decides.end(), IsUpper);
  return std::string(base) + (lower ? ".b0" : ".B0") + static_cast<char>('0' + number);
}

std::string BackupResult::Cause() const {
  switch (refusal) {
    case Refusal::DataFileHasABackupName: return "The data file has a backup's name";
    case Refusal::NotARegularFile: return failedName + " is not a regular file";
    case Refusal::None: break;
  }
  const std::string words = SystemErrorText(error);
  return failedName.empty() || failedName == name ? words : failedName + ": " + words;
}

// The order of the steps is chosen so that a save that fails, is refused or
// is killed before its final rename leaves every backup as it was, and that
// the content a restore puts back is under a name at every moment:
//  1. KeepReplacedFile: the data file gets a second name of the kept
//     pattern (a hard link, or a complete copy renamed to that name).
//  2. The caller renames the new content over the data file and flushes the
//     directory. A failure up to here removes the kept name again: the
//     backups were never touched.
//  3. NameNewestBackup: the backups are shifted, from the first number
//     missing down (B02 over B03, then B01 over B02; with none missing the
//     oldest is replaced by the first rename), and the kept name is renamed
//     to B01. Each rename is atomic, so each backup is always under its old
//     or its new name.
// A kill in 1 or 2 leaves a kept name that is the data file itself (or a
// copy of its content), which the next sweep removes; a kill in 3 leaves
// one that differs from the data file, with the shift done up to some
// number, where the next sweep finishes it: the first number missing is
// where the shift stopped.
KeptFile KeepReplacedFile(int directory, const std::string& dataName, int count) {
  BackupResult result;
  count = std::min(count, MaxBackupCount);
  if (count <= 0) return {result, {}};
  result.name = BackupName(dataName, 1);
  for (int number = 1; number <= count; ++number) {
    if (EqualsIgnoringCase(BackupName(dataName, number), dataName)) {
      return {Failed(result, dataName, EEXIST, BackupResult::Refusal::DataFileHasABackupName), {}};
    }
  }
  // Flags 0: a link planted under the data file's name is linked itself,
  // never followed, and refused below.
  std::string name;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    name = FreshKeptName(dataName);
    error = ::linkat(directory, dataName.c_str(), directory, name.c_str(), 0) == 0 ? 0 : errno;
  }
  if (error == 0) {
    struct stat info {};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      ::unlinkat(directory, name.c_str(), 0);
      return {Failed(result, dataName, ENODEV, BackupResult::Refusal::NotARegularFile), {}};
    }
    result.outcome = BackupResult::Outcome::Linked;
  } else if (CannotLinkHere(error)) {
    const Result<OpenedFile> in = OpenDataFile(directory, dataName);
    if (!in) {
      // ELOOP: a link under the data file's name.
      return {Failed(result, dataName, in.code(),
                     in.code() == ELOOP ? BackupResult::Refusal::NotARegularFile
                                        : BackupResult::Refusal::None),
              {}};
    }
    if (!S_ISREG(in->info.st_mode)) {
      return {Failed(result, dataName, ENODEV, BackupResult::Refusal::NotARegularFile), {}};
    }
    const Result<std::string> copy = CopyToTemporary(directory, dataName, in->file.get(), in->info);
    if (!copy) return {Failed(result, result.name, copy.code()), {}};
    // Complete and flushed: only now under the kept pattern, which the sweep
    // may make a backup of.
    name = FreshKeptName(dataName);
    if (::renameat(directory, copy->c_str(), directory, name.c_str()) != 0) {
      error = errno;
      ::unlinkat(directory, copy->c_str(), 0);
      return {Failed(result, result.name, error), {}};
    }
    result.outcome = BackupResult::Outcome::Copied;
  } else {
    return {Failed(result, error == ENOENT ? dataName : result.name, error), {}};
  }
  return {result, name};
}

BackupResult NameNewestBackup(int directory, const std::string& dataName, const std::string& kept,
                              int count, BackupResult result) {
  count = std::min(count, MaxBackupCount);
  // A link, pipe or the like under a backup's name is no backup: it goes,
  // so that the backups hold regular files only.
  for (int number = 1; number <= count; ++number) {
    const std::string name = BackupName(dataName, number);
    struct stat info {};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      ::unlinkat(directory, name.c_str(), 0);
    }
  }
  // Up to the first number missing; with none missing the oldest is
  // replaced by the rename of the one before it.
  int top = 1;
  while (top < count && Present(directory, BackupName(dataName, top))) ++top;
  // A directory in the way stops the shift before it begins, so that the
  // backups keep their names; the replaced file is then no backup.
  for (int number = 1; number <= top; ++number) {
    struct stat info {};
    const std::string name = BackupName(dataName, number);
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode)) {
      ::unlinkat(directory, kept.c_str(), 0);
      return Failed(result, name, EISDIR);
    }
  }
  // A rename that fails on the way leaves the kept file under its name:
  // the next sweep under the lock finishes the shift from where it stopped.
  for (int number = top - 1; number >= 1; --number) {
    if (const Result<void> shifted =
            Shift(directory, BackupName(dataName, number), BackupName(dataName, number + 1));
        !shifted) {
      return Failed(result, shifted.error().what, shifted.code());
    }
  }
  if (const Result<void> moved = MoveOver(directory, kept, result.name); !moved) {
    // The kept name is no name the sysop knows.
    const std::string& failed = moved.error().what;
    return Failed(result, failed == kept ? result.name : failed, moved.code());
  }
  return result;
}

bool IsKeptFileName(std::string_view entry, const std::string& dataName) {
  const std::string prefix = KeptPrefix(dataName);
  return entry.size() == prefix.size() + UniqueSuffixLength && entry.starts_with(prefix) &&
         entry.substr(prefix.size()).find_first_not_of(UniqueSuffixLetters) ==
             std::string_view::npos;
}

bool FinishKeptFile(int directory, const std::string& dataName, const std::string& kept,
                    int count) {
  struct stat keptInfo {
  }, dataInfo{};
  const Result<FileDescriptor> keptFile = OpenAtRetrying(
      directory, kept.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!keptFile || ::fstat(keptFile->get(), &keptInfo) != 0 || !S_ISREG(keptInfo.st_mode)) {
    return false;
  }
  const Result<FileDescriptor> data = OpenAtRetrying(
      directory, dataName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const bool haveData = data && ::fstat(data->get(), &dataInfo) == 0 && S_ISREG(dataInfo.st_mode);
  // The save never renamed: the kept name is a second name of the data
  // file, or a copy of its content where the file system cannot link.
  const bool neverRenamed =
      haveData && (SameFile(keptInfo, dataInfo) ||
                   SameContent(keptFile->get(), keptInfo, data->get(), dataInfo));
  if (neverRenamed || count <= 0) return ::unlinkat(directory, kept.c_str(), 0) == 0;
  BackupResult result;
  result.name = BackupName(dataName, 1);
  result.outcome = BackupResult::Outcome::Linked;
  NameNewestBackup(directory, dataName, kept, count, result);
  return !Present(directory, kept);
}

std::vector<BackupEntry> ListBackups(const ReplaceTarget& target) {
  const std::string directory = DirectoryOf(target.path());
  std::vector<BackupEntry> backups;
  for (int number = 1; number <= MaxBackupCount; ++number) {
    const std::string name = BackupName(target.name(), number);
    struct stat info {};
    if (EqualsIgnoringCase(name, target.name()) ||
        ::fstatat(target.directory(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    backups.push_back({number, name, (directory == "/" ? "" : directory) + "/" + name, info.st_size,
                       info.st_mtim});
  }
  return backups;
}

Result<OpenedFile> OpenBackup(const ReplaceTarget& target, int number) {
  if (number < 1 || number > MaxBackupCount ||
      EqualsIgnoringCase(BackupName(target.name(), number), target.name())) {
    return Error{EINVAL, "open backup " + std::to_string(number)};
  }
  return target.OpenBesideForReading(BackupName(target.name(), number));
}

}  // namespace quorbis
