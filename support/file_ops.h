// The file operations the program calls by name. Names are DOS names and go
// through the resolver. None of these prints, asks or throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/dos_names.h"

namespace quorbis {

class FileOperations {
 public:
  explicit FileOperations(DriveMap drives);

  DriveMap& drives() { return drives_; }
  const DriveMap& drives() const { return drives_; }

  // The host path of a name; nothing when its drive maps nowhere. Resolve,
  // FileExists and IsSameFile take host paths (the
  // command-line argument, the program's own paths) and names built from the
  // configuration's directory field, and resolve them as host paths: for that
  // field this is the DOS rule as well, since a field that begins with a
  // separator names no drive, and so the board has none.
  std::optional<std::string> Resolve(std::string_view name) const;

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
};

// Full path of the running executable, in its own case.
std::string ProgramPath();

// The running program's directory from its path (ProgramPath's):
// everything before the last '/' ("" for a program in the root, which then
// names its files "/NAME"); nothing when the path holds no '/'.
std::optional<std::string> ProgramDirectory(std::string_view programPath);

}  // namespace quorbis
