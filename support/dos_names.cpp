#include "support/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/ascii_case.h"
#include "support/text.h"

namespace quorbis {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The drive letter of a name that begins with "X:", else 0.
char DriveOf(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && IsAsciiLetter(name[0])) return UpperAscii(name[0]);
  return 0;
}

// A directory path without trailing separators ("/" stays "/").
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Join(const std::string& directory, std::string_view component) {
  if (directory.empty()) return std::string(component);
  if (directory.back() == '/') return directory + std::string(component);
  return directory + "/" + std::string(component);
}

bool Exists(const std::string& path) {
  struct stat info;
  return fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The spellings under which `directory` holds `component` other than the
// exact one, ASCII case-insensitively, in byte order.
std::vector<std::string> OtherSpellings(const std::string& directory, std::string_view component) {
  std::vector<std::string> spellings;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return spellings;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view entryName(entry->d_name);
    if (entryName == "." || entryName == ".." || entryName == component) continue;
    if (EqualsIgnoringCase(entryName, component)) spellings.emplace_back(entryName);
  }
  closedir(stream);
  std::sort(spellings.begin(), spellings.end());
  return spellings;
}

// Looks for the spelling of each component under which the whole name exists.
// A tree copied from DOS disks may hold one folder twice (MSGS and msgs), with
// the rest of the name under only one of them, so every spelling is tried:
// at each level the exact one first, then the others in byte order, depth
// first. When no spelling leads to the whole name, the one that exists
// furthest wins (ties: the first tried), and the components below it keep
// their spelling, so that a file can be created there.
class SpellingSearch {
 public:
  explicit SpellingSearch(const std::vector<std::string>& components) : components_(components) {}

  std::string Run(const std::string& base) {
    std::vector<std::string> spelled;
    Visit(base, 0, spelled);
    std::string path = base;
    for (size_t i = 0; i < components_.size(); ++i) {
      path = Join(path, i < best_.size() ? best_[i] : components_[i]);
    }
    return path;
  }

 private:
  // Each directory look (a probe of the exact spelling or a listing) costs
  // one; a name rarely needs more than two per component. A pathological
  // tree (a dozen levels each spelled several ways, none holding the rest)
  // would otherwise cost a look per combination, exponential in the depth:
  // once the budget is spent, no further spelling is tried and the best
  // found so far stands.
  static constexpr int LookBudget = 256;

  // `spelled` holds the spellings of components [0, index) that exist under
  // `directory`. Returns true once the whole name was found.
  bool Visit(const std::string& directory, size_t index, std::vector<std::string>& spelled) {
    if (index > best_.size()) best_ = spelled;
    if (index == components_.size()) return true;
    const std::string& component = components_[index];
    // Only leading, in a relative name: taken as it is.
    if (component == "..") return Descend(directory, component, index, spelled);
    if (!Spend()) return false;
    if (Exists(Join(directory, component)) && Descend(directory, component, index, spelled)) {
      return true;
    }
    if (!Spend()) return false;
    for (const std::string& other : OtherSpellings(directory, component)) {
      if (Descend(directory, other, index, spelled)) return true;
      if (looks_ >= LookBudget) return false;
    }
    return false;
  }

  bool Descend(const std::string& directory, const std::string& spelling, size_t index,
               std::vector<std::string>& spelled) {
    spelled.push_back(spelling);
    const bool found = Visit(Join(directory, spelling), index + 1, spelled);
    spelled.pop_back();
    return found;
  }

  bool Spend() { return ++looks_ <= LookBudget; }

  const std::vector<std::string>& components_;
  std::vector<std::string> best_;  // the spellings of the longest prefix found
  int looks_ = 0;
};

}  // namespace

DriveMap DriveMap::FromEnvironment(const std::function<const char*(const char*)>& lookup) {
  const auto read = [&](const std::string& variable) -> const char* {
    return lookup ? lookup(variable.c_str()) : std::getenv(variable.c_str());
  };
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char lower = static_cast<char>(letter - 'A' + 'a');
    const char* value = read(std::string("QUORBIS_DRIVE_") + letter);
    if (value == nullptr || *value == '\0') value = read(std::string("QUORBIS_DRIVE_") + lower);
    // An empty value maps nothing: it would silently make the drive the
    // current directory.
    if (value != nullptr && *value != '\0') map.SetRoot(letter, value);
  }
  return map;
}

void DriveMap::SetRoot(char drive, std::string hostDirectory) {
  if (!IsAsciiLetter(drive)) return;
  roots_[UpperAscii(drive) - 'A'] = WithoutTrailingSlashes(std::move(hostDirectory));
}

std::optional<std::string> DriveMap::Root(char drive) const {
  if (!IsAsciiLetter(drive)) return std::nullopt;
  return roots_[UpperAscii(drive) - 'A'];
}

void DriveMap::SetBoardDrive(char drive) {
  boardDrive_ = IsAsciiLetter(drive) ? UpperAscii(drive) : 0;
}

void DriveMap::InferFromBoard(std::string_view bbsDir, std::string_view configDirectory) {
  const std::string_view directory = TrimTrailingBlanks(UpToNul(configDirectory));
  const char drive = DriveOf(directory);
  SetBoardDrive(drive);
  if (drive == 0 || Root(drive) || bbsDir.empty()) return;

  std::error_code error;
  std::filesystem::path candidate =
      std::filesystem::absolute(std::filesystem::path(bbsDir), error).lexically_normal();
  if (error) return;
  while (true) {
    std::string root = WithoutTrailingSlashes(candidate.string());
    DriveMap trial;
    trial.SetRoot(drive, root);
    trial.SetBoardDrive(drive);
    const std::optional<std::string> resolved = ResolveDosName(directory, trial);
    struct stat info;
    if (resolved && stat(resolved->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      SetRoot(drive, std::move(root));
      return;
    }
    if (!candidate.has_relative_path()) return;  // the host's root was tried last
    candidate = WithoutTrailingSlashes(candidate.string());
    candidate = candidate.parent_path();
  }
}

namespace {

// The one resolver behind both kinds of name; `separatorDrive` is the drive
// whose root a leading separator means, 0 for the host's root.
std::optional<std::string> ResolveName(std::string_view name, const DriveMap& drives,
                                       char separatorDrive) {
  name = UpToNul(name);

  // Where the name starts, and how far '..' may climb: a drive's root and the
  // host's root are floors; a relative name may climb above the current
  // directory.
  std::string base;
  bool mayClimbAboveBase = false;
  if (const char drive = DriveOf(name)) {
    const std::optional<std::string> root = drives.Root(drive);
    if (!root) return std::nullopt;
    base = *root;
    name.remove_prefix(2);
  } else if (!name.empty() && IsSeparator(name.front())) {
    if (separatorDrive == 0) {
      base = "/";
    } else {
      const std::optional<std::string> root = drives.Root(separatorDrive);
      if (!root) return std::nullopt;
      base = *root;
    }
  } else {
    mayClimbAboveBase = true;
  }

  std::vector<std::string> components;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!components.empty() && components.back() != "..") {
        components.pop_back();
      } else if (mayClimbAboveBase) {
        components.emplace_back("..");
      }
      continue;
    }
    components.emplace_back(component);
  }

  const std::string path = SpellingSearch(components).Run(base);
  return path.empty() ? std::string(".") : path;
}

}  // namespace

std::optional<std::string> ResolveHostPath(std::string_view name, const DriveMap& drives) {
  return ResolveName(name, drives, 0);
}

std::optional<std::string> ResolveDosName(std::string_view name, const DriveMap& drives) {
  return ResolveName(name, drives, drives.BoardDrive());
}

bool HasEmptyComponent(std::string_view name) {
  name = UpToNul(name);
  if (DriveOf(name) != 0) name.remove_prefix(2);
  if (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  if (name.empty()) return false;  // a drive's root, or the root alone
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (end == start) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace quorbis
