// The numbered backups that every save keeps of the forum data file, as
// `quorbis restore` finds them: FORUM.B01 the newest, beside the file.
#pragma once

#include <string>

#include "support/posix_files.h"
#include "support/safe_replace.h"

namespace quorbis {

inline constexpr int MostBackups = 9;

// The name of backup `number` (1..9) of the file named `name`: its name
// with the extension B01, B02, ...
std::string BackupName(const std::string& name, int number);

// Backup `number` of the target, opened for reading when it is a regular
// file beside it (a symbolic link there is not followed). Not open, with
// `error` set, when there is none.
FileDescriptor OpenBackup(const ReplaceTarget& target, int number, int& error);

}  // namespace quorbis
