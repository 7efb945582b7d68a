// The configuration reader on arbitrary bytes: the input is the whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "invariant.h"
#include "record/config_file.h"
#include "support/text.h"

// Parses the input, compares the count, name and directory with the raw bytes at their offsets,
// then checks the built path piece by piece against the trimmed fields. Input below the minimum
// size must be refused, and ends the run there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorbis;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto config = ParseConfig(bytes);
  FUZZ_REQUIRE(config.ok() == (size >= static_cast<size_t>(ConfigMinimumSize)));
  if (!config) return 0;

  FUZZ_REQUIRE(config->forumCount >= 0 && config->forumCount <= 65535);
  // Low byte first; both promote to int before the shift, so 0xFF 0xFF gives 65535, not -1.
  FUZZ_REQUIRE(config->forumCount == (data[ConfigCountOffset] | data[ConfigCountOffset + 1] << 8));
  FUZZ_REQUIRE(config->name == bytes.substr(ConfigNameOffset, ConfigNameSize));
  FUZZ_REQUIRE(config->directory == bytes.substr(ConfigDirOffset, ConfigDirSize));

  // Directory and name without their trailing blanks, a backslash between them.
  const std::string path = BuildForumDataPath(*config);
  const std::string_view directory = TrimTrailingBlanks(config->directory);
  const std::string_view name = TrimTrailingBlanks(config->name);
  // One for the backslash, four for ".DAT": "C:\ORV" and "FORUM" give 6 + 1 + 5 + 4 = 16. The
  // exact size leaves no room for bytes between the pieces compared below.
  FUZZ_REQUIRE(path.size() == directory.size() + 1 + name.size() + 4);
  FUZZ_REQUIRE(path.compare(0, directory.size(), directory) == 0);
  FUZZ_REQUIRE(path[directory.size()] == '\\');
  FUZZ_REQUIRE(path.compare(directory.size() + 1, name.size(), name) == 0);
  FUZZ_REQUIRE(path.ends_with(".DAT"));
  FUZZ_REQUIRE(directory.empty() || directory.back() != ' ');
  FUZZ_REQUIRE(name.empty() || name.back() != ' ');
  return 0;
}
