#include "support/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorbis {

namespace {

// An unnamed file in memory where the system has them, else in the
// temporary directory, its name removed at once.
FileDescriptor UnnamedFile() {
#ifdef MFD_CLOEXEC
  const int memory = ::memfd_create("quorbis", MFD_CLOEXEC);
  if (memory >= 0 || errno != ENOSYS) return FileDescriptor(memory);
#endif
  const char* directory = std::getenv("TMPDIR");
  std::string pattern = std::string(directory != nullptr && *directory ? directory : "/tmp") +
                        "/quorbis-XXXXXX";
  FileDescriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (file.ok()) ::unlink(pattern.c_str());
  return file;
}

}  // namespace

FileDescriptor MemoryFileHolding(std::string_view bytes, int& error) {
  FileDescriptor file = UnnamedFile();
  if (!file.ok()) {
    error = errno;
    return file;
  }
  if (const int failed = WriteAll(file.get(), bytes.data(), bytes.size())) {
    error = failed;
    return FileDescriptor();
  }
  return file;
}

}  // namespace quorbis
