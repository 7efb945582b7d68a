#include "support/error_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quorbis {

namespace {

// The code is one byte wide because the lookup compares only the low byte of what it is given.
struct ErrorEntry {
  uint8_t code;
  std::string_view text;
};

// DOS extended error codes. The end entry FFh answers every code without an
// entry of its own; the walk stops there before comparing, so 255 also gets it.
constexpr ErrorEntry ErrorTable[] = {
    {0, "No error"},
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "No handle available (too many files open)"},
    {5, "Access denied (file access conflict or 'read only')"},
    {6, "Invalid handle"},
    {7, "Memory control blocks destroyed"},
    {8, "Not enough memory"},
    {9, "Invalid memory block address"},
    {10, "Invalid environment"},
    {11, "Invalid format"},
    {12, "Invalid access code"},
    {13, "Invalid data"},
    {15, "Invalid disk drive"},
    {16, "Attempt to remove current directory"},
    {17, "Device not the same"},
    {18, "No more matching files"},
    {19, "Disk is write-protected"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {22, "Invalid command"},
    {23, "Data CRC error"},
    {24, "Invalid length of request structure"},
    {25, "Seek error"},
    {26, "Disk is not in DOS format"},
    {27, "Sector not found"},
    {28, "Printer is out of paper"},
    {29, "Write fault"},
    {30, "Read fault"},
    {31, "General failure"},
    {32, "Sharing violation"},
    {33, "Lock violation"},
    {34, "Invalid disk change"},
    {35, "No FCB available"},
    {36, "No room in file sharing buffer"},
    {50, "Unsupported network request"},
    {51, "Remote machine isn't listening"},
    {52, "Duplicate name on network"},
    {53, "Network name not found"},
    {54, "Network busy"},
    {55, "Device no longer exists on network"},
    {56, "NetBIOS command limit exceeded"},
    {57, "Hardware error in network adapter"},
    {58, "Incorrect response from network"},
    {59, "Unexpected network error"},
    {60, "Incompatible remote adapt"},
    {61, "Print queue is full"},
    {62, "Queue is not full"},
    {63, "Not enough room for print file"},
    {64, "Network name deleted"},
    {65, "Access denied"},
    {66, "Incorrect network device type"},
    {67, "Network name was not found"},
    {68, "Network name limit exceeded"},
    {69, "NetBIOS session limit exceeded"},
    {70, "Temporary pause..."},
    {71, "Network request rejected"},
    {72, "Print or disk redirection paused"},
    {80, "File already exists"},
    {82, "Unable to create subdirectory"},
    {83, "Failure on critical error"},
    {84, "No more structures available"},
    {85, "Resource is already assigned"},
    {86, "Invalid password"},
    {87, "Invalid parameter"},
    {88, "Net write fault"},
    {0xFF, "Unknown error"},
};

struct SameMeaning {
  int errnoValue;
  uint8_t code;
};

// Host errors and the DOS codes that mean the same. Only a true match is
// listed: an errno the DOS numbering has no word for (a full disk, a
// directory where a file was wanted, a link loop) is not forced onto a code
// that would say something else.
constexpr SameMeaning SameMeanings[] = {
    {0, 0},         // No error
    {ENOENT, 2},    // File not found
    {ENOTDIR, 3},   // Path not found: a directory of the path is missing
    {EMFILE, 4},    // No handle available (too many files open)
    {ENFILE, 4},    //   ... by the whole system
    {EACCES, 5},    // Access denied
    {EPERM, 5},     //   ... the operation is not permitted on the file
    {EBADF, 6},     // Invalid handle
    {ENOMEM, 8},    // Not enough memory
    {EXDEV, 17},    // Device not the same
    {EROFS, 19},    // Disk is write-protected
    {EIO, 31},      // General failure (of the device)
    {EBUSY, 32},    // Sharing violation: in use by someone else
    {ETXTBSY, 32},  //   ... a program file that is running
    {EEXIST, 80},   // File already exists
    {EINVAL, 87},   // Invalid parameter
};

}  // namespace

// Code 5 stops at its own entry. Code 14 has none, so the walk runs on to the end entry and gives
// "Unknown error".
std::string_view ErrorText(int code) {
  // The mask folds wider and negative codes into 0 to 255: 258 is looked up as 2 ("File not
  // found"), -1 as 255, and 256 as 0 ("No error").
  const auto key = static_cast<uint8_t>(code & 0xFF);
  // The walk checks no bound, so the FFh entry must stay last: without it a code not in the table
  // would run past the end, and entries after it would never be reached.
  const ErrorEntry* entry = ErrorTable;
  while (entry->code != 0xFF && entry->code != key) ++entry;
  return entry->text;
}

std::string SystemErrorText(int errnoValue) {
  for (const SameMeaning& same : SameMeanings) {
    if (same.errnoValue == errnoValue) return std::string(ErrorText(same.code));
  }
  return std::strerror(errnoValue);
}

}  // namespace quorbis
