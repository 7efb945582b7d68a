// quorbis diff OLD NEW: two forum data files, field by field.
#include <cstring>
#include <string>

#include "support/file_reading.h"
#include "tools/commands.h"
#include "tools/file_changes.h"
#include "tools/message_text.h"

namespace quorbis {

// Opens both files before comparing, so that one that cannot be opened is reported before any
// change is printed.
int RunDiff(const ToolArguments& arguments, ToolContext& context) {
  FileDescriptor files[2];
  std::string shown[2];
  for (size_t i = 0; i < 2; ++i) {
    shown[i] = Printable(arguments.operands.at(i));
    struct stat info {};
    int error = 0;
    files[i] = OpenRegularFile(arguments.operands[i], info, error);
    if (!files[i].ok()) {
      // ENODEV stands for a file that is not a regular one; strerror's text for it would speak of
      // a device.
      context.err.Write(
          "quorbis diff: cannot read " + shown[i] + ": " +
          (error == ENODEV ? std::string("not a regular file") : std::strerror(error)) + "\n");
      return ToolCannotRead;
    }
  }
  const FileChanges changes =
      WriteFileChanges(files[0].get(), shown[0], files[1].get(), shown[1], context.out);
  // Tested before the differ flag, since after a failed read the comparison is incomplete, though
  // some change lines may already have been printed.
  if (changes.error != 0) {
    context.err.Write("quorbis diff: cannot read " + shown[changes.failedSide] + ": " +
                      std::strerror(changes.error) + "\n");
    return ToolCannotRead;
  }
  return changes.differ ? ToolRefused : ToolSuccess;
}

}  // namespace quorbis
