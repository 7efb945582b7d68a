/*
 * Turns failures into the run-time errors that FatalError carries. An errno is mapped to a
 * RuntimeError, and the constructor builds the exception's text from that error's number and name.
 * Both mappings are plain switches without state, and each has an answer for values it does not
 * list.
 */
#include "support/fatal_error.h"

#include <cerrno>
#include <string>

namespace quorbis {

namespace {

// Builds what() for the exception: DiskFull gives "run-time error 61: Disk full".
std::string Describe(RuntimeError error) {
  return "run-time error " + std::to_string(static_cast<int>(error)) + ": " +
         std::string(RuntimeErrorName(error));
}

}  // namespace

// The error is kept beside the text, so a handler can read the number without parsing what().
FatalError::FatalError(RuntimeError error) : std::runtime_error(Describe(error)), error_(error) {}

// Meant for failures only: an err of 0 would fall to the default and come out as a device I/O
// error.
RuntimeError RuntimeErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    // A missing file and a missing directory both end here as 76.
    case ENOTDIR: return RuntimeError::PathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return RuntimeError::DiskFull;
    case EMFILE:
    case ENFILE: return RuntimeError::TooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:  // a lock another process holds
#if EWOULDBLOCK != EAGAIN
    // Where the two names share one value, a second label would be a duplicate case and would not
    // compile.
    case EWOULDBLOCK:
#endif
    case EBUSY:
    case ETXTBSY: return RuntimeError::PermissionDenied;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return RuntimeError::DiskNotReady;
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return RuntimeError::DiskMediaError;
#endif
    case ENOMEM: return RuntimeError::OutOfMemory;
    case EISDIR:
    case EEXIST:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL: return RuntimeError::PathFileAccessError;
    default: return RuntimeError::DeviceIoError;  // EIO and anything else the device reports
  }
}

// There is no default label, so a compiler that checks enum switches can point out an enumerator
// added without a name here.
std::string_view RuntimeErrorName(RuntimeError error) {
  switch (error) {
    case RuntimeError::IllegalFunctionCall: return "Illegal function call";
    case RuntimeError::Overflow: return "Overflow";
    case RuntimeError::OutOfMemory: return "Out of memory";
    case RuntimeError::OutOfStringSpace: return "Out of string space";
    case RuntimeError::DeviceIoError: return "Device I/O error";
    case RuntimeError::DiskFull: return "Disk full";
    case RuntimeError::TooManyFiles: return "Too many files";
    case RuntimeError::PermissionDenied: return "Permission denied";
    case RuntimeError::DiskNotReady: return "Disk not ready";
    case RuntimeError::DiskMediaError: return "Disk-media error";
    case RuntimeError::AdvancedFeatureUnavailable: return "Advanced feature unavailable";
    case RuntimeError::PathFileAccessError: return "Path/File access error";
    case RuntimeError::PathNotFound: return "Path not found";
  }
  // Reached when an integer such as 58 has been cast to the enum.
  return "Unprintable error";  // a number that is no RuntimeError
}

}  // namespace quorbis
