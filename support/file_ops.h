// The file operations the program calls by name. Names are DOS names and go
// through the resolver. None of these prints, asks or throws: the copy and
// the delete give a FileResult, the tests a flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/dos_names.h"

namespace quorbis {

// DOS extended error code for an errno (ENOENT 2, ENOTDIR 3, EACCES 5, ...).
int16_t DosErrorFromErrno(int err);

// The outcome of a copy or a delete: success, or the DOS extended error code
// of the failure (ErrorText names it).
struct FileResult {
  int16_t dosCode = 0;  // 0: success
  bool ok() const { return dosCode == 0; }
};

class FileOperations {
 public:
  explicit FileOperations(DriveMap drives);

  DriveMap& drives() { return drives_; }
  const DriveMap& drives() const { return drives_; }

  // The host path of a name; nothing when its drive maps nowhere. Resolve,
  // CopyFile, DeleteFile, FileExists and IsSameFile take host paths (the
  // command-line argument, the program's own paths) and names built from the
  // configuration's directory field, and resolve them as host paths: for that
  // field this is the DOS rule as well, since a field that begins with a
  // separator names no drive, and so the board has none.
  std::optional<std::string> Resolve(std::string_view name) const;

  // Copies source to destination (replacing it) and gives the destination the
  // source's modification time.
  FileResult CopyFile(std::string_view source, std::string_view destination);
  FileResult DeleteFile(std::string_view name);
  bool FileExists(std::string_view name) const;  // can be opened for reading; not a directory
  // A host path (the command-line argument) naming a directory, a drive's
  // root or the host's root ("\\"); empty components are skipped, so the
  // trailing '/' of shell completion does no harm.
  bool DirExists(std::string_view name) const;
  // A directory path the sysop typed, tested as typed: a leading separator is
  // the root of the board's drive, and an empty component (a doubled or
  // trailing separator) names nothing, as on DOS.
  bool TypedDirExists(std::string_view name) const;
  // True when `name` itself (a symbolic link not followed) is the file that
  // `other` names, so that deleting `name` would delete `other`'s content.
  bool IsSameFile(std::string_view name, std::string_view other) const;

 private:
  DriveMap drives_;
  std::vector<char> copyBuffer_;  // allocated once for the run
};

// Full path of the running executable, in its own case.
std::string ProgramPath();

}  // namespace quorbis
