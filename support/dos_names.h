// DOS names on a POSIX host. The board's data and the sysop speak DOS
// (C:\ORV\FORUM.DAT, paths typed in capitals) while the files live on a host
// directory tree, often in lower case. Every name that reaches a file
// operation goes through ResolveDosName.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis {

// Host directories that stand for the DOS drives A: to Z:.
class DriveMap {
 public:
  // Roots from QUORBIS_DRIVE_A .. QUORBIS_DRIVE_Z (either case of the letter);
  // `lookup` reads one variable (getenv by default), for tests.
  static DriveMap FromEnvironment(
      const std::function<const char*(const char*)>& lookup = nullptr);

  void SetRoot(char drive, std::string hostDirectory);
  std::optional<std::string> Root(char drive) const;  // nothing: the drive does not exist

  // When the configuration's directory field names a drive (C:\ORV) that has no
  // root yet, map that drive to the closest ancestor of `bbsDir` (itself
  // included) under which the directory exists.
  void InferFromBoard(std::string_view bbsDir, std::string_view configDirectory);

 private:
  std::array<std::optional<std::string>, 26> roots_;
};

// The host path a DOS name stands for, or nothing when it names a drive that
// maps nowhere. The name ends at its first NUL; '\' and '/' both separate; '..'
// at a drive's root stays there; each component is matched exactly first,
// then ASCII case-insensitively (first in byte order); an unmatched component
// keeps its spelling so that a file can be created.
std::optional<std::string> ResolveDosName(std::string_view name, const DriveMap& drives);

}  // namespace quorbis
