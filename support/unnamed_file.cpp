/*
 * Makes a nameless file and fills it with the given bytes, trying the directory `beside` first,
 * then memory, then a temporary file whose name is removed at once.
 */
#include "support/unnamed_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorbis {

namespace {

FileDescriptor UnnamedFile(int beside) {
#ifdef O_TMPFILE
  FileDescriptor file(OpenAtRetrying(beside, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file.ok()) return file;
#endif
#ifdef MFD_CLOEXEC
  const int memory = ::memfd_create("quorbis", MFD_CLOEXEC);
  // Only ENOSYS, a kernel without this call, leads on to the temporary file; after another failure
  // errno is left for UnnamedFileHolding to report.
  if (memory >= 0 || errno != ENOSYS) return FileDescriptor(memory);
#endif
  const char* directory = std::getenv("TMPDIR");
  std::string pattern =
      std::string(directory != nullptr && *directory ? directory : "/tmp") + "/quorbis-XXXXXX";
  FileDescriptor named(::mkostemp(pattern.data(), O_CLOEXEC));
  // The open descriptor keeps the file in existence without its name.
  if (named.ok()) ::unlink(pattern.c_str());
  return named;
}

}  // namespace

FileDescriptor UnnamedFileHolding(int beside, std::string_view bytes, int& error) {
  FileDescriptor file = UnnamedFile(beside);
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
