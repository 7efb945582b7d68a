// The largest board the format can describe: 65,535 forums in one forum data
// file, made once per benchmark run in a temporary directory.
#pragma once

#include <string>

#include "support/work_file.h"

namespace quorbis::bench {

inline constexpr int LargestForumCount = 65535;

// Directory holding FORUM.DAT (65,535 records); removed at exit.
const std::string& BenchDirectory();
std::string BenchPath(const std::string& name);

// A working copy `name` in that directory holding what FORUM.DAT holds, made
// the way start-up makes one.
WorkFile BenchWorkCopy(const std::string& name);

}  // namespace quorbis::bench
