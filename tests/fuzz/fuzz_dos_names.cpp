// The DOS name resolver on arbitrary bytes, with drive C: mapped to a
// temporary directory (under TMPDIR) holding a few entries in mixed case. The
// input is resolved as it is and with "C:" in front of it.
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
  quorbis::DriveMap drives;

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

// What a name resolves to, letter case aside: where it starts, then its
// components with '.' and empty ones dropped and '..' taken back, never above
// a drive's root or the host's root.
std::optional<std::string> Model(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::string prefix;
  bool floor = true;
  if (name.size() >= 2 && name[1] == ':' && Upper(name[0]) >= 'A' && Upper(name[0]) <= 'Z') {
    if (Upper(name[0]) != 'C') return std::nullopt;
    prefix = Drive().root.string();
    name.remove_prefix(2);
  } else if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    prefix = "/";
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

void Check(std::string_view name) {
  const std::optional<std::string> resolved = quorbis::ResolveDosName(name, Drive().drives);
  const std::optional<std::string> expected = Model(name);
  FUZZ_REQUIRE(resolved.has_value() == expected.has_value());
  if (!resolved) return;
  FUZZ_REQUIRE(EqualIgnoringAsciiCase(*resolved, *expected));

  if (name.size() >= 2 && Upper(name[0]) == 'C' && name[1] == ':') {
    // A drive's name stays inside the drive's directory.
    const std::string root = Drive().root.string();
    const std::string normal = fs::path(*resolved).lexically_normal().string();
    FUZZ_REQUIRE(normal == *resolved);
    FUZZ_REQUIRE(resolved->compare(0, root.size(), root) == 0);
    FUZZ_REQUIRE(resolved->size() == root.size() || (*resolved)[root.size()] == '/');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  Check(name);
  Check("C:" + name);
  return 0;
}
