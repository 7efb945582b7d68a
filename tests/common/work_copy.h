// A working copy over given bytes, made the way start-up makes one: created
// exclusively in its directory (whatever an earlier run left under the name
// removed first) with the mode and owner of a forum data file, then written.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/posix_files.h"
#include "support/work_file.h"

namespace quorbis::testing {

inline WorkFile WorkCopyHolding(const std::string& directory, const std::string& name,
                                std::string_view bytes, int64_t recordSize) {
  const FileDescriptor held(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat like {};
  if (!held.ok() || ::fstat(held.get(), &like) != 0) {
    throw std::runtime_error("cannot open " + directory + ": " + std::strerror(errno));
  }
  like.st_mode = S_IFREG | 0644;
  const Result<void> removed = WorkFile::RemoveLeftover(held.get(), name);
  Result<WorkFile> work =
      removed ? WorkFile::Create(held.get(), name, like, recordSize) : removed.error();
  if (!work) throw std::runtime_error("cannot make " + name + ": " + std::strerror(work.code()));
  if (!bytes.empty()) work->WriteAt(0, bytes.data(), bytes.size());
  return std::move(*work);
}

}  // namespace quorbis::testing
