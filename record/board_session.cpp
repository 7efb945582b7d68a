#include "record/board_session.h"

#include "support/ascii_case.h"
#include "support/backups.h"
#include "support/file_info.h"

namespace quorbis {

namespace {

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

BoardFound BoardSession::Open(const std::string& directory) {
  BoardFound found;
  location_.directory = directory;
  // As root, the board is read only once it is known whose it is.
  if (std::optional<std::string> refused = account_.TakeBoardDirectory(files_, directory)) {
    found.refusedAsRoot = BoardFound::RootRefusal::BoardDirectory;
    found.reason = std::move(*refused);
    return found;
  }
  found.opening = OpenBoard(files_, directory, location_);
  if (found.opening != BoardOpening::Opened) return found;
  if (std::optional<std::string> refused = account_.TakeForumData(files_, location_)) {
    found.refusedAsRoot = BoardFound::RootRefusal::ForumData;
    found.reason = std::move(*refused);
    return found;
  }
  directory_ = OpenBoardDirectory(files_, location_);
  return found;
}

bool BoardSession::Lock(int waitSeconds) {
  lock_ = directory_.ok()
              ? BoardLock::Take(directory_.get(), waitSeconds)
              : BoardLock::Take(files_.Resolve(location_.directory).value_or(location_.directory),
                                waitSeconds);
  return lock_.held();
}

int BoardSession::Resolve() {
  int error = ENOENT;
  target_ = ResolveForumData(files_, location_, error);
  return target_ ? 0 : error;
}

int BoardSession::ResolveForRestore(int number) {
  const std::optional<std::string> host = files_.Resolve(location_.forumDataPath);
  if (host) {
    Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(*host, true);
    if (!resolved) {
      target_.reset();
      return resolved.code();
    }
    target_ = std::move(*resolved);
  }
  if (!target_) return ENOENT;
  const auto present = [&](const std::string& name) {
    return StatusOfEntry(target_->directory(), name).ok();
  };
  const std::string& name = target_->name();
  std::string lower = name;
  for (char& c : lower) c = LowerAscii(c);
  if (!present(name) && !present(BackupName(name, number)) && present(BackupName(lower, number))) {
    Result<ReplaceTarget> inLowerCase =
        ReplaceTarget::Resolve(DirectoryOf(target_->path()) + "/" + lower, true);
    if (!inLowerCase) {
      target_.reset();
      return inLowerCase.code();
    }
    target_ = std::move(*inLowerCase);
  }
  return 0;
}

FileDescriptor BoardSession::OpenForReading(struct stat& info, int& error) {
  error = Resolve();
  if (error != 0) return FileDescriptor();
  Result<OpenedFile> opened = target_->OpenForReading();
  if (!opened) {
    error = opened.code();
    return FileDescriptor();
  }
  info = opened->info;
  return std::move(opened->file);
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
  return OutcomeOf(CreateFromDescriptor(source, *target_, like, stamp));
}

}  // namespace quorbis
