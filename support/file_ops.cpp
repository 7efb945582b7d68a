/*
 * Answers questions about files given by name and finds the running program's own path. The
 * yes-or-no methods refuse an empty name, turn the rest into a host path through the shared drive
 * map, and then ask the system; a name that cannot be resolved or a call that fails reads as
 * false. ProgramPath and ProgramDirectory use no drive map.
 */
#include "support/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/posix_files.h"

namespace quorbis {

FileOperations::FileOperations(DriveMap drives) : drives_(std::move(drives)) {}

std::optional<std::string> FileOperations::Resolve(std::string_view name) const {
  return ResolveHostPath(name, drives_);
}

bool FileOperations::FileExists(std::string_view name) const {
  if (UpToNul(name).empty()) return false;
  const std::optional<std::string> path = Resolve(name);
  if (!path) return false;
  // Non-blocking, so that a named pipe without a writer does not hold us up.
  const Result<FileDescriptor> file =
      OpenRetrying(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (!file) return false;
  struct stat info;
  // A directory can also be opened read-only, so the open alone does not prove a file.
  return fstat(file->get(), &info) == 0 && !S_ISDIR(info.st_mode);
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
  // "C:" and "C:\" look up the mapped root directly, while "C:/" and "C:\ORV" go through the
  // resolver below. A drive without a root gives nothing, which IsDirectory answers with false.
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
  // The first status is the entry's own and the second follows links. If `name` is a link to
  // `other` the inodes differ and the answer is false; if `other` is a link to `name` they match.
  return lstat(first->c_str(), &firstInfo) == 0 && stat(second->c_str(), &secondInfo) == 0 &&
         firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
}

std::string ProgramPath() {
  char* resolved = realpath("/proc/self/exe", nullptr);  // allocated: no length limit
  // The empty path holds no '/', so ProgramDirectory gives nothing for it.
  if (resolved == nullptr) return {};
  std::string path(resolved);
  std::free(resolved);
  return path;
}

std::optional<std::string> ProgramDirectory(std::string_view programPath) {
  const size_t slash = programPath.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(programPath.substr(0, slash));
}

}  // namespace quorbis
