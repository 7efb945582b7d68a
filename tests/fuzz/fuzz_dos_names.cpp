// The name resolver on arbitrary bytes, with drive C: mapped to a temporary
// directory (under TMPDIR) holding a few entries in mixed case. The input is
// resolved as it is, with "C:" and with a backslash in front of it: as a host
// path, and as a DOS name without a board drive and on the board's drive C:.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "support/dos_names.h"

namespace {

namespace fs = std::filesystem;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The drive's directory, made once and removed at exit.
struct DriveC {
  fs::path root;
  quorbis::DriveMap drives;         // no board drive
  quorbis::DriveMap boardOnDriveC;  // the board runs on C:

  DriveC() {
    std::random_device random;
    root = fs::temp_directory_path() / ("quorbis-fuzz-drive-" + std::to_string(random()));
    for (const char* directory : {"ORV", "Orv", "ORV/Data", "ORV/data/Deep", "Board"}) {
      fs::create_directories(root / directory);
    }
    std::ofstream(root / "ORV" / "FORUM.DAT") << "x";
    std::ofstream(root / "Board" / "vivedi.cnf") << "x";
    root = root.lexically_normal();
    drives.SetRoot('C', root.string());
    boardOnDriveC = drives;
    boardOnDriveC.SetBoardDrive('C');
  }
  ~DriveC() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

const DriveC& Drive() {
  static const DriveC drive;
  return drive;
}

// What a name resolves to, letter case aside: where it starts (a leading
// separator at `separatorRoot`), then its components with '.' and empty ones
// dropped and '..' taken back, never above a drive's root or the host's root.
std::optional<std::string> Model(std::string_view name, const std::string& separatorRoot) {
  name = name.substr(0, name.find('\0'));
  std::string prefix;
  bool floor = true;
  if (name.size() >= 2 && name[1] == ':' && Upper(name[0]) >= 'A' && Upper(name[0]) <= 'Z') {
    if (Upper(name[0]) != 'C') return std::nullopt;
    prefix = Drive().root.string();
    name.remove_prefix(2);
  } else if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    prefix = separatorRoot;
  } else {
    floor = false;
  }
  std::vector<std::string_view> components;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.size(), name.find_first_of("\\/", start));
    const std::string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == ".." && !components.empty() && components.back() != "..") {
      components.pop_back();
    } else if (component != ".." || !floor) {
      components.push_back(component);
    }
  }
  std::string path = prefix;
  for (const std::string_view component : components) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
  }
  return path.empty() ? "." : path;
}

void Compare(const std::optional<std::string>& resolved,
             const std::optional<std::string>& expected) {
  FUZZ_REQUIRE(resolved.has_value() == expected.has_value());
  if (resolved) FUZZ_REQUIRE(EqualIgnoringAsciiCase(*resolved, *expected));
}

// A name of drive C: stays inside the drive's directory.
void RequireInsideDriveC(const std::optional<std::string>& resolved) {
  FUZZ_REQUIRE(resolved.has_value());
  const std::string root = Drive().root.string();
  const std::string normal = fs::path(*resolved).lexically_normal().string();
  FUZZ_REQUIRE(normal == *resolved);
  FUZZ_REQUIRE(resolved->compare(0, root.size(), root) == 0);
  FUZZ_REQUIRE(resolved->size() == root.size() || (*resolved)[root.size()] == '/');
}

void Check(std::string_view name) {
  const std::string driveC = Drive().root.string();
  const std::optional<std::string> asHostPath = quorbis::ResolveHostPath(name, Drive().drives);
  Compare(asHostPath, Model(name, "/"));
  // Without a board drive a DOS name reads as a host path.
  Compare(quorbis::ResolveDosName(name, Drive().drives), asHostPath);
  const std::optional<std::string> onBoardDrive =
      quorbis::ResolveDosName(name, Drive().boardOnDriveC);
  Compare(onBoardDrive, Model(name, driveC));

  const std::string_view untilNul = name.substr(0, name.find('\0'));
  const bool namesDriveC = untilNul.size() >= 2 && Upper(untilNul[0]) == 'C' && untilNul[1] == ':';
  const bool separatorFirst = !untilNul.empty() && (untilNul[0] == '/' || untilNul[0] == '\\');
  if (namesDriveC) {
    RequireInsideDriveC(asHostPath);
    RequireInsideDriveC(onBoardDrive);
  } else if (separatorFirst) {
    RequireInsideDriveC(onBoardDrive);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  Check(name);
  Check("C:" + name);
  Check("\\" + name);
  return 0;
}
