#include "startup/config_file.h"

#include <fstream>

namespace quorbis {

ConfigReadResult ReadConfigFile(const std::string& hostPath, ForumConfig& config) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return ConfigReadResult::Unreadable;
  std::string bytes(static_cast<size_t>(ConfigMinimumSize), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return ConfigReadResult::Unreadable;
  bytes.resize(static_cast<size_t>(in.gcount()));
  const std::optional<ForumConfig> parsed = ParseConfig(bytes);
  if (!parsed) return ConfigReadResult::TooShort;
  config = *parsed;
  return ConfigReadResult::Read;
}

}  // namespace quorbis
