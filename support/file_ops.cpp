#include "support/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/posix_files.h"

// On DOS a device failure (drive not ready, write-protected disk, ...) stopped
// inside the system service and asked the user what to do unless the
// operation captured it first. POSIX reports such failures as an errno of the
// failing call (EIO, ENOSPC, ...), which is mapped like any other failure, so
// these operations need no capture of their own and never ask.

namespace quorbis {

namespace {

constexpr size_t CopyBufferSize = 16384;

// The code for a write that could store nothing more: the disk is full.
constexpr int16_t WriteFaultCode = 29;
constexpr int16_t GeneralFailureCode = 31;
constexpr int16_t FileNotFoundCode = 2;  // also: a name that is empty
constexpr int16_t PathNotFoundCode = 3;
constexpr int16_t SharingViolationCode = 32;

}  // namespace

int16_t DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return FileNotFoundCode;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EXDEV: return 17;
    case ENXIO:
    case ENODEV: return 20;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return 21;
#endif
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return WriteFaultCode;
    case EBUSY:
    case ETXTBSY: return SharingViolationCode;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return 33;
    case EEXIST: return 80;
    case EINVAL: return 87;
    // EIO and whatever else: asked only about failures, so never 0.
    default: return GeneralFailureCode;
  }
}

FileOperations::FileOperations(DriveMap drives)
    : drives_(std::move(drives)), copyBuffer_(CopyBufferSize) {}

std::optional<std::string> FileOperations::Resolve(std::string_view name) const {
  return ResolveHostPath(name, drives_);
}

FileResult FileOperations::CopyFile(std::string_view source, std::string_view destination) {
  return {[&]() -> int16_t {
    if (UpToNul(source).empty() || UpToNul(destination).empty()) return FileNotFoundCode;
    const std::optional<std::string> from = Resolve(source);
    const std::optional<std::string> to = Resolve(destination);
    if (!from || !to) return PathNotFoundCode;

    FileDescriptor in(OpenRetrying(from->c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.ok()) return DosErrorFromErrno(errno);
    struct stat sourceInfo;
    if (fstat(in.get(), &sourceInfo) != 0) return DosErrorFromErrno(errno);
    // DOS refuses to open a directory as a file, before the destination is
    // touched.
    if (S_ISDIR(sourceInfo.st_mode)) return DosErrorFromErrno(EISDIR);
    // The source is open deny-write on DOS, so creating the same file fails
    // with a sharing violation instead of cutting the source to nothing.
    struct stat destinationInfo;
    if (stat(to->c_str(), &destinationInfo) == 0 && SameFile(destinationInfo, sourceInfo)) {
      return SharingViolationCode;
    }

    FileDescriptor out(OpenRetrying(to->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!out.ok()) return DosErrorFromErrno(errno);

    // A write that stores nothing more (the disk is full) comes back as
    // ENOSPC, whose code is the write fault's.
    if (const int error = CopyFrom(in.get(), 0, out.get(), copyBuffer_)) {
      return DosErrorFromErrno(error);
    }

    in.Close();
    // A failure to set the time is ignored: the copy keeps the time of its writing.
    const struct timespec times[2] = {{0, UTIME_OMIT}, sourceInfo.st_mtim};
    futimens(out.get(), times);
    if (const int closeError = out.Close()) return DosErrorFromErrno(closeError);
    return 0;
  }()};
}

FileResult FileOperations::DeleteFile(std::string_view name) {
  if (UpToNul(name).empty()) return {FileNotFoundCode};
  const std::optional<std::string> path = Resolve(name);
  if (!path) return {PathNotFoundCode};
  if (::unlink(path->c_str()) != 0) return {DosErrorFromErrno(errno)};
  return {};
}

bool FileOperations::FileExists(std::string_view name) const {
  if (UpToNul(name).empty()) return false;
  const std::optional<std::string> path = Resolve(name);
  if (!path) return false;
  // Non-blocking, so that a named pipe without a writer does not hold us up.
  FileDescriptor file(OpenRetrying(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.ok()) return false;
  struct stat info;
  return fstat(file.get(), &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

bool IsDirectory(const std::optional<std::string>& path) {
  struct stat info;
  return path && stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Wildcards are refused without asking the file system.
bool HoldsWildcard(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}

}  // namespace

bool FileOperations::DirExists(std::string_view name) const {
  name = UpToNul(name);
  if (name.empty() || HoldsWildcard(name)) return false;
  if (name == "\\") return true;  // the root of the current drive
  if (name.size() >= 2 && name[1] == ':' && (name.size() == 2 || name.substr(2) == "\\")) {
    return IsDirectory(drives_.Root(name[0]));
  }
  return IsDirectory(Resolve(name));
}

bool FileOperations::TypedDirExists(std::string_view name) const {
  name = UpToNul(name);
  if (name.empty() || HoldsWildcard(name) || HasEmptyComponent(name)) return false;
  return IsDirectory(ResolveDosName(name, drives_));
}

bool FileOperations::IsSameFile(std::string_view name, std::string_view other) const {
  if (UpToNul(name).empty() || UpToNul(other).empty()) return false;
  const std::optional<std::string> first = Resolve(name);
  const std::optional<std::string> second = Resolve(other);
  if (!first || !second) return false;
  struct stat firstInfo, secondInfo;
  return lstat(first->c_str(), &firstInfo) == 0 && stat(second->c_str(), &secondInfo) == 0 &&
         firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
}

std::string ProgramPath() {
  char* resolved = realpath("/proc/self/exe", nullptr);  // allocated: no length limit
  if (resolved == nullptr) return {};
  std::string path(resolved);
  std::free(resolved);
  return path;
}

}  // namespace quorbis
