// The state of one editing run that the list, the command line and the
// editor share. One object per run, made by start-up; tests make their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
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
  // element 0 is unused. Read and set through IsMarked and Mark, which take
  // the forum's number.
  std::vector<int16_t> SelectionMarks;
  uint8_t InputAttribute = 15;  // white on black: every input field
  BoardPaths paths;             // filled in by start-up
  // Where the field update keeps what each write replaces, for undo and the
  // review; the list points it at its own while it runs. None: nothing kept.
  ChangeHistory* history = nullptr;

  // Whether forum `forum` is chosen for the mass edit; a forum the marks do
  // not reach is not.
  bool IsMarked(int32_t forum) const {
    return forum >= 1 && static_cast<size_t>(forum) < SelectionMarks.size() &&
           SelectionMarks[static_cast<size_t>(forum)] != 0;
  }
  // Chooses forum `forum` for the mass edit. Throws std::out_of_range for a
  // forum outside the marks.
  void Mark(int32_t forum) {
    if (forum < 1) throw std::out_of_range("no forum " + std::to_string(forum) + " to mark");
    SelectionMarks.at(static_cast<size_t>(forum)) = 1;
  }
  // The marks dimensioned anew for ForumCount forums, none chosen.
  void ClearMarks() { SelectionMarks.assign(static_cast<size_t>(ForumCount) + 1, 0); }
};

}  // namespace quorbis
