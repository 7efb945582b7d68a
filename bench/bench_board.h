// The largest board the format can describe: 65,535 forums in one forum data
// file, made once per benchmark run in a temporary directory.
#pragma once

#include <string>

namespace quorbis::bench {

inline constexpr int LargestForumCount = 65535;

// Directory holding FORUM.DAT (65,535 records); removed at exit.
const std::string& BenchDirectory();
std::string BenchPath(const std::string& name);

}  // namespace quorbis::bench
