// The review of the changes not yet saved: every field whose bytes in the
// working copy differ from those it held at the start of the run, over the
// whole screen, a page at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "console/terminal.h"
#include "editor/change_history.h"
#include "editor/item_table.h"
#include "support/work_file.h"

namespace quorbis {

// One field that differs from the start of the run.
struct UnsavedChange {
  const char* original;  // its field.size bytes at the start of the run, held by the history
  int32_t forum;
  const EditItem* item;  // its display, letter and field
};

// Only the fields the history saw written are compared: the history keeps
// the bytes each write replaced, and the oldest write of a field replaced
// what it held at the start. A field written and written back is no change.
// In forum order, and within a forum in the order of the displays' items.
// Valid while the history is not changed.
std::vector<UnsavedChange> UnsavedChanges(const ChangeHistory& history, const WorkFile& file);

// Shows the changes over rows 1-22: a line per field (forum, name, the
// legend's item, the value as the list shows it before and now; a path's
// values on a second row), paged with Enter and P when they do not fit;
// any other key returns. The caller puts back what the screen showed.
void ShowChangeReview(Console& console, const WorkFile& file,
                      const std::vector<UnsavedChange>& changes);

}  // namespace quorbis
