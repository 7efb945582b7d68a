#include "support/fatal_error.h"

#include <cerrno>
#include <string>

namespace quorbis {

namespace {

struct RuntimeError {
  int number;
  std::string_view name;
};

// The run-time failures this program can meet.
constexpr RuntimeError RuntimeErrors[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {67, "Too many files"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

std::string Describe(int number) {
  return "run-time error " + std::to_string(number) + ": " + std::string(RuntimeErrorName(number));
}

}  // namespace

FatalError::FatalError(int number) : std::runtime_error(Describe(number)), number_(number) {}

int RuntimeErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return 76;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 61;
    case EMFILE:
    case ENFILE: return 67;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:  // a lock another process holds
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EBUSY:
    case ETXTBSY: return 70;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return 71;
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return 72;
#endif
    case ENOMEM: return 7;
    case EISDIR:
    case EEXIST:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL: return 75;
    default: return 57;  // EIO and anything else the device reports
  }
}

std::string_view RuntimeErrorName(int number) {
  for (const RuntimeError& entry : RuntimeErrors) {
    if (entry.number == number) return entry.name;
  }
  return "Unprintable error";
}

}  // namespace quorbis
