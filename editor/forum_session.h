// The state of one editing run that the list, the command line and the
// editor share. One object per run, made by start-up; tests make their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/terminal.h"
#include "editor/change_history.h"
#include "support/file_ops.h"
#include "support/work_file.h"

namespace quorbis {

// Where the run's files lie, as the list's help screen shows them.
struct BoardPaths {
  std::string boardDirectory;
  std::string forumData;    // the forum data file's host path
  std::string workingCopy;  // the working copy's host path
};

struct ForumSession {
  ForumSession(Console& on, LineEditor& editor, FileOperations& fileOperations,
               WorkFile& workingCopy, int32_t forumCount)
      : console(on),
        lineEditor(editor),
        files(fileOperations),
        workFile(workingCopy),
        ForumCount(forumCount),
        SelectionMarks(static_cast<size_t>(forumCount) + 1, 0) {}

  Console& console;
  LineEditor& lineEditor;
  FileOperations& files;
  WorkFile& workFile;

  int32_t ForumCount;
  int16_t FieldDisplay = 0;  // 0..5, the column set listed and the items offered
  bool ChangedFlag = false;  // set by the first write into the working copy
  // Element n (1..ForumCount) is nonzero for a forum chosen for a mass edit;
  // element 0 is unused.
  std::vector<int16_t> SelectionMarks;
  uint8_t InputAttribute = 15;  // white on black: every input field
  BoardPaths paths;             // filled in by start-up
  // Where the field update keeps what each write replaces, for undo and the
  // review; the list points it at its own while it runs. None: nothing kept.
  ChangeHistory* history = nullptr;
};

}  // namespace quorbis
