// DOS names on a POSIX host. The board's data and the sysop speak DOS
// (C:\ORV\FORUM.DAT, paths typed in capitals) while the files live on a host
// directory tree, often in lower case. Every name that reaches a file
// operation goes through one resolver, called as ResolveHostPath for the
// host's own paths and as ResolveDosName for names from the data or the
// keyboard; the two differ only in what a leading separator means.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis {

// Host directories that stand for the DOS drives A: to Z:, and which of them
// the board runs on.
class DriveMap {
 public:
  // Roots from QUORBIS_DRIVE_A .. QUORBIS_DRIVE_Z (either case of the letter);
  // `lookup` reads one variable (getenv by default), for tests.
  static DriveMap FromEnvironment(const std::function<const char*(const char*)>& lookup = nullptr);

  void SetRoot(char drive, std::string hostDirectory);
  std::optional<std::string> Root(char drive) const;  // nothing: the drive does not exist

  // The drive of the configuration's directory field (C:\ORV: 'C'), whose root
  // a DOS name starting with a separator means; 0 when the field names no
  // drive, and then such a name starts at the host's root.
  void SetBoardDrive(char drive);
  char BoardDrive() const { return boardDrive_; }

  // Takes the board's drive from the configuration's directory field and,
  // when that drive has no root yet, maps it to the closest ancestor of
  // `bbsDir` (itself included) under which the directory exists.
  void InferFromBoard(std::string_view bbsDir, std::string_view configDirectory);

 private:
  std::array<std::optional<std::string>, 26> roots_;
  char boardDrive_ = 0;
};

// The host path a name stands for, or nothing when it names a drive that maps
// nowhere. The name ends at its first NUL; '\' and '/' both separate and empty
// components are skipped; a name beginning with "X:" starts at that drive's
// root, any other name without a leading separator at the current directory;
// '..' at a drive's root (or the host's) stays there; each component is
// matched exactly first, then ASCII case-insensitively (in byte order), and
// every spelling is tried until one leads to the whole name; otherwise the one
// that leads furthest is taken, and an unmatched component keeps its spelling
// so that a file can be created.
//
// A host path (the command-line argument, the program's own path) that
// begins with a separator starts at the host's root.
std::optional<std::string> ResolveHostPath(std::string_view name, const DriveMap& drives);
// A DOS name (the configuration's directory, a path the sysop typed) that
// begins with a separator starts at the root of the board's drive, as on DOS;
// at the host's root only when the map has no board drive.
std::optional<std::string> ResolveDosName(std::string_view name, const DriveMap& drives);

// A name as the file system sees it: up to its first NUL byte.
inline std::string_view UpToNul(std::string_view name) { return name.substr(0, name.find('\0')); }

// Whether a typed name holds an empty component: two separators in a row, or
// a separator ending it after a component. The drive roots (X:, X:\, X:/) and
// one leading separator are not empty components. DOS looks such a name up as
// it is and finds nothing.
bool HasEmptyComponent(std::string_view name);

}  // namespace quorbis
