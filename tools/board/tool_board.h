// A board as a command opens it: found as the editor finds it, its forum data
// file resolved once and its forums' records read into memory, and, for a
// command that writes, locked and saved with the editor's safe save.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "record/board_session.h"
#include "tools/board/board_data.h"
#include "tools/board/tool_context.h"

namespace quorbis {

class ToolBoard {
 public:
  // The board of `request` (--board DIR), or without it the editor's choice (the
  // program's directory when it holds the configuration, else the current
  // directory); its configuration read. Nothing, with the reason on the
  // error stream, when there is no board there that can be read.
  static std::optional<ToolBoard> Locate(const BoardRequest& request, ToolContext& context);

  // Takes the board's lock, as the editor does, waiting for it as long as
  // --wait says; false, with the reason on the error stream, while an
  // editor or another command holds it.
  bool Lock();

  // Resolves the forum data file's links, once; false, with the reason on
  // the error stream, when its name leads nowhere.
  bool Resolve();
  // Resolves the forum data file and opens it for reading, for a command
  // that reads its records once; not open, with the reason on the error
  // stream, when it cannot be.
  FileDescriptor OpenData();
  // Says that the forum data file could not be read, and why (the errno of
  // `error`).
  void CannotRead(const Error& error) const;
  // The forum count of the configuration.
  int32_t forumCount() const { return location().config.forumCount; }

  // Resolves the forum data file and reads the records of the board's
  // forums (data(), which keeps the file open for the rest); with
  // `fingerprint`, also reads the rest for what the changed-meanwhile rule
  // compares the file with at the save. False, with the reason on the error
  // stream, when it cannot be read.
  bool Read(bool fingerprint);

  // Replaces the forum data file by `bytes`, followed by the bytes of the
  // file read past data()'s records, with the editor's safe save, unless the
  // file changed since it was read. The lock must be held. The exit status,
  // with what went wrong on the error stream.
  int Save(std::string_view bytes);
  // The end of an edit of data(): the count of changes said, and, unless it
  // is a dry run or there are none, the data saved. The exit status.
  int FinishEdit(int64_t changes, int64_t forums, bool dryRun);
  // Resolves the forum data file for a restore, which may find it gone (what
  // a restore is for): then under the configuration's spelling of its name,
  // or in lower case where only backup `number` in lower case is there.
  // False, with the reason on the error stream, when its directory cannot
  // be found. What a save killed on the way left is swept when the lock is
  // held.
  bool ResolveForRestore(int number);
  // Puts the open backup `backup` back with the same save (without the
  // changed-meanwhile rule, as nothing of the file was read); the lock must
  // be held. The exit status.
  int Restore(int backup);
  // Makes the missing forum data file again from the open file `source`,
  // with the owner, group and mode of `like`, or as a new file of the
  // running user's when it is null. The exit status.
  int Recreate(int source, const struct stat* like);

  // Whose the board's files are, and as whom they are opened (as root).
  const BoardAccount& account() const { return session_.account(); }
  const BoardLocation& location() const { return session_.location(); }
  const ReplaceTarget& target() const { return session_.target(); }
  const FileOperations& files() const { return session_.files(); }
  const BoardSession& session() const { return session_; }
  // The forum data file's status when it was read.
  const struct stat& dataInfo() const { return dataInfo_; }
  const BoardData& data() const { return data_; }
  BoardData& data() { return data_; }
  // What the last save did about its backup.
  const BackupResult& lastBackup() const { return lastBackup_; }
  // " (the file it replaced is kept as forum.b01)" after a save that kept
  // one, else nothing.
  std::string BackupNote() const;
  // The forum data file as the messages name it: C:\ORV\FORUM.DAT.
  std::string ForumDataName() const;

 private:
  ToolBoard(ToolContext& context, std::string_view command)
      : session_(context.drives, context.backups), context_(&context), command_(command) {}

  void Say(const std::string& sentence) const;  // "quorbis import: " and the sentence
  void CannotFind(const Error& error) const;
  void RefuseAsRoot(const std::string& reason) const;
  int Report(const SaveOutcome& outcome, const std::string& what);

  // First, so that the caller's IDs come back only after every file of the
  // board has been closed.
  BoardSession session_;
  ToolContext* context_;
  std::string command_;
  int waitSeconds_ = 0;  // for the lock
  BackupResult lastBackup_;
  struct stat dataInfo_ {};
  BoardData data_;
};

}  // namespace quorbis
