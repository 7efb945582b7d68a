// The changes of one run in the working copy, oldest first, each with the
// bytes its writes replaced: enough to take the last one back byte for byte,
// and to tell which fields differ from what the working copy held at the
// start of the run. Nothing else is kept; a mass edit over every forum keeps
// one field's bytes per forum and a few numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/forum_record.h"
#include "support/work_file.h"

namespace quorbis {

// What one change was: the item of a field display it changed, of one forum
// or of the forums of a mass edit, and the first forum it wrote.
struct ChangeSummary {
  int16_t display = 0;
  char item = 0;
  std::string selection;  // the mass edit's selection as typed; empty: one forum
  int32_t firstForum = 0;
  bool operator==(const ChangeSummary&) const = default;
};

class ChangeHistory {
 public:
  // Starts the change the next writes belong to: one edit of the dialog,
  // of one forum (an empty selection) or a mass edit. Room is kept for
  // `plannedWrites` writes of `field`, the most the edit can make.
  void Begin(std::string_view selection, const ForumField& field, int32_t plannedWrites);
  // Ends the change begun; one that wrote nothing is not kept.
  void End();

  // Keeps the bytes of `field` of `forum` that a write is about to replace
  // (field.size bytes, as they read before the write), and the working
  // copy's size before it. Outside Begin and End each write is a change of
  // its own.
  void Record(int16_t display, char item, const ForumField& field, int32_t forum,
              std::string_view replaced, int64_t sizeBefore);

  bool empty() const { return changes_.empty(); }
  size_t changeCount() const { return changes_.size(); }
  // The writes kept, in all changes.
  size_t writeCount() const;

  // Takes back the last change: the bytes its writes replaced are written
  // back, newest first, and the working copy is cut back to the size it had
  // before the change. Nothing when no change is left.
  std::optional<ChangeSummary> UndoLast(WorkFile& file);

  // Every write kept, oldest first: the item it changed, the forum, and the
  // bytes it replaced.
  void ForEachWrite(
      const std::function<void(int16_t display, char item, const ForumField& field, int32_t forum,
                               std::string_view replaced)>& visit) const;

 private:
  // Forums first to first + count - 1, written one after the other.
  struct ForumRun {
    int32_t first;
    int32_t count;
  };
  struct Change {
    std::string selection;
    int16_t display = 0;
    char item = 0;
    const ForumField* field = nullptr;
    int64_t sizeBefore = 0;        // the working copy's size before the first write
    std::vector<ForumRun> forums;  // in the order written
    std::string replaced;          // field->size bytes per forum written, in that order
  };

  std::vector<Change> changes_;
  bool open_ = false;           // between Begin and End
  bool openHasChange_ = false;  // the last change is the one begun
  std::string openSelection_;
  size_t plannedBytes_ = 0;
};

// Begin and End around one edit, End however the edit ends. No history:
// nothing.
class ChangeScope {
 public:
  ChangeScope(ChangeHistory* history, std::string_view selection, const ForumField& field,
              int32_t plannedWrites)
      : history_(history) {
    if (history_ != nullptr) history_->Begin(selection, field, plannedWrites);
  }
  ~ChangeScope() {
    if (history_ != nullptr) history_->End();
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  ChangeHistory* history_;
};

}  // namespace quorbis
