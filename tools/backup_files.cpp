/*
 * Names a file's numbered backups and opens one relative to the target's directory.
 */
#include "tools/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace quorbis {

std::string BackupName(const std::string& name, int number) {
  const size_t dot = name.rfind('.');
  // "forum.dat" with 1 gives "forum.B01"; a name whose only dot leads it is kept whole.
  std::string backup = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  return backup + ".B0" + std::to_string(number);
}

FileDescriptor OpenBackup(const ReplaceTarget& target, int number, int& error) {
  // O_NONBLOCK keeps a FIFO of that name from stalling the open before fstat can reject it.
  FileDescriptor file(OpenAtRetrying(target.directory(), BackupName(target.name(), number).c_str(),
                                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!file.ok()) {
    error = errno;
  } else if (::fstat(file.get(), &info) != 0) {
    error = errno;
    file.Close();
  } else if (!S_ISREG(info.st_mode)) {
    error = ENODEV;
    file.Close();
  }
  return file;
}

}  // namespace quorbis
