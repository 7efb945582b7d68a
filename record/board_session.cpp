/*
 * Carries one board through a fixed order: Open sets location_ and directory_, Lock works from
 * them, and the resolving methods set target_, which the comparison and the saves dereference. The
 * saves differ in where their bytes come from, and each passes its result through OutcomeOf, which
 * turns the flags of a replacement into a list.
 */
#include "record/board_session.h"

#include "support/ascii_case.h"
#include "support/backups.h"
#include "support/file_info.h"

namespace quorbis {

namespace {

// The result is moved into the outcome first and read from there, as the moved-from parameter no
// longer counts. A failed save returns with notKept empty.
SaveOutcome OutcomeOf(Result<Replaced> result) {
  SaveOutcome outcome{std::move(result), {}};
  if (!outcome.result) return outcome;
  const Replaced& replaced = *outcome.result;
  if (!replaced.ownerKept) outcome.notKept.push_back(SaveOutcome::NotKept::Owner);
  if (!replaced.groupKept) outcome.notKept.push_back(SaveOutcome::NotKept::Group);
  if (!replaced.modeKept) outcome.notKept.push_back(SaveOutcome::NotKept::Mode);
  return outcome;
}

}  // namespace

BoardSession::BoardSession(DriveMap drives, int backups)
    : files_(std::move(drives)), backups_(backups) {}

Result<void> BoardSession::Open(const std::string& directory) {
  // Named before anything can fail, so that location() has the paths after a refusal too;
  // forumDataPath stays empty until OpenBoard succeeds.
  location_ = NameBoardFiles(directory);
  // As root, the board is read only once it is known whose it is.
  if (Result<void> taken = account_.TakeBoardDirectory(files_, directory); !taken) return taken;
  Result<BoardLocation> opened = OpenBoard(files_, directory);
  if (!opened) return opened.error();
  location_ = std::move(*opened);
  // Success with directory_ still unopened: a board without forums gets no further.
  if (location_.config.forumCount == 0) return {};
  if (Result<void> taken = account_.TakeForumData(files_, location_); !taken) return taken;
  // Not held when it cannot be opened: the lock then goes by its name.
  if (Result<FileDescriptor> held = OpenBoardDirectory(files_, location_)) {
    directory_ = std::move(*held);
  }
  return {};
}

bool BoardSession::Lock(int waitSeconds) {
  lock_ = directory_.ok()
              ? BoardLock::Take(directory_.get(), waitSeconds)
              : BoardLock::Take(files_.Resolve(location_.directory).value_or(location_.directory),
                                waitSeconds);
  return lock_.held();
}

Result<void> BoardSession::Resolve() {
  // Cleared first, so that after a failure resolved() is false rather than true for an earlier
  // file.
  target_.reset();
  Result<ReplaceTarget> resolved = ResolveForumData(files_, location_);
  if (!resolved) return resolved.error();
  target_ = std::move(*resolved);
  return {};
}

Result<void> BoardSession::ResolveForRestore(int number) {
  const std::optional<std::string> host = files_.Resolve(location_.forumDataPath);
  target_.reset();
  if (!host) return Error{ENOENT, "find " + location_.forumDataPath};
  Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(*host, true);
  if (!resolved) return resolved.error();
  target_ = std::move(*resolved);
  const auto present = [&](const std::string& name) {
    return StatusOfEntry(target_->directory(), name).ok();
  };
  const std::string& name = target_->name();
  std::string lower = name;
  for (char& c : lower) c = LowerAscii(c);
  // With FORUM.DAT and its backup `number` both absent and that backup of forum.dat present, the
  // target becomes forum.dat. A name already in lower case never gets in here, as the last two
  // tests then contradict each other.
  if (!present(name) && !present(BackupName(name, number)) && present(BackupName(lower, number))) {
    Result<ReplaceTarget> inLowerCase =
        ReplaceTarget::Resolve(DirectoryOf(target_->path()) + "/" + lower, true);
    // The new path is taken from the old target, so the reset waits until that is done; `name` may
    // refer into target_ and is not used after it.
    target_.reset();
    if (!inLowerCase) return inLowerCase.error();
    target_ = std::move(*inLowerCase);
  }
  return {};
}

Result<OpenedFile> BoardSession::OpenForReading() {
  if (Result<void> resolved = Resolve(); !resolved) return resolved.error();
  return target_->OpenForReading();
}

std::vector<KeptCopyEntry> BoardSession::KeptCopies() const {
  if (!directory_.ok()) return {};
  return ListKeptCopies(directory_.get(), std::string(WorkFileName));
}

void BoardSession::SweepLeftovers() {
  if (lock_.held() && target_) target_->RemoveLeftovers(backups_);
}

FileComparison BoardSession::ChangedMeanwhile(const StopCheck& stop) const {
  return CompareWithFingerprint(target_->directory(), target_->name(), read_, stop);
}

SaveOutcome BoardSession::SaveFrom(int source, const StopCheck& stop, TimeStamp stamp) {
  return OutcomeOf(ReplaceFromDescriptor(source, *target_, stop, backups_, stamp));
}

SaveOutcome BoardSession::SaveFrom(std::string_view bytes, int rest, off_t restFrom) {
  return OutcomeOf(ReplaceFromBytesAndRest(bytes, rest, restFrom, *target_, backups_));
}

SaveOutcome BoardSession::Recreate(int source, const struct stat* like, TimeStamp stamp) {
  // No backup count goes along: the forum data file is missing, so there is no old one to keep.
  return OutcomeOf(CreateFromDescriptor(source, *target_, like, stamp));
}

}  // namespace quorbis
