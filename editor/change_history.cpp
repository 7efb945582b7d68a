#include "editor/change_history.h"

#include <algorithm>

namespace quorbis {

void ChangeHistory::Begin(std::string_view selection, const ForumField& field,
                          int32_t plannedWrites) {
  open_ = true;
  openHasChange_ = false;
  openSelection_ = selection;
  plannedBytes_ = static_cast<size_t>(std::max(plannedWrites, 0)) * static_cast<size_t>(field.size);
}

void ChangeHistory::End() {
  if (open_ && openHasChange_) {
    // Room kept for forums that were not written (they held the value
    // already, or their directory was missing) is given back.
    std::string& replaced = changes_.back().replaced;
    if (replaced.capacity() - replaced.size() > std::max<size_t>(replaced.size(), 4096)) {
      replaced.shrink_to_fit();
    }
  }
  open_ = false;
  openHasChange_ = false;
  openSelection_.clear();
}

void ChangeHistory::Record(int16_t display, char item, const ForumField& field, int32_t forum,
                           std::string_view replaced, int64_t sizeBefore) {
  const bool joins = open_ && openHasChange_ && changes_.back().field == &field &&
                     changes_.back().display == display && changes_.back().item == item;
  if (!joins) {
    Change change;
    change.selection = open_ ? openSelection_ : std::string();
    change.display = display;
    change.item = item;
    change.field = &field;
    change.sizeBefore = sizeBefore;
    if (open_) change.replaced.reserve(plannedBytes_);
    changes_.push_back(std::move(change));
    openHasChange_ = open_;
  }
  Change& change = changes_.back();
  if (!change.forums.empty() && change.forums.back().first + change.forums.back().count == forum) {
    ++change.forums.back().count;
  } else {
    change.forums.push_back({forum, 1});
  }
  // Exactly the field's bytes, whatever the caller passed.
  const auto size = static_cast<size_t>(field.size);
  change.replaced.append(replaced.substr(0, size));
  change.replaced.resize(change.replaced.size() + size - std::min(size, replaced.size()), '\0');
}

std::optional<ChangeSummary> ChangeHistory::UndoLast(WorkFile& file) {
  if (changes_.empty()) return std::nullopt;
  const Change& change = changes_.back();
  const ForumField& field = *change.field;
  const auto size = static_cast<size_t>(field.size);
  size_t end = change.replaced.size();
  for (auto run = change.forums.rbegin(); run != change.forums.rend(); ++run) {
    for (int32_t forum = run->first + run->count - 1; forum >= run->first; --forum) {
      end -= size;
      // What lay past the end before the change goes with the cut below.
      const int64_t at = RecordOffset(forum) + field.offset;
      if (at >= change.sizeBefore) continue;
      const auto kept = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(size), change.sizeBefore - at));
      file.WriteAt(at, change.replaced.data() + end, kept);
    }
  }
  file.ShrinkTo(change.sizeBefore);
  ChangeSummary summary{change.display, change.item, change.selection, change.forums.front().first};
  changes_.pop_back();
  return summary;
}

size_t ChangeHistory::writeCount() const {
  size_t count = 0;
  for (const Change& change : changes_) {
    for (const ForumRun& run : change.forums) count += static_cast<size_t>(run.count);
  }
  return count;
}

void ChangeHistory::ForEachWrite(const std::function<void(int16_t, char, const ForumField&, int32_t,
                                                          std::string_view)>& visit) const {
  for (const Change& change : changes_) {
    const auto size = static_cast<size_t>(change.field->size);
    size_t at = 0;
    for (const ForumRun& run : change.forums) {
      for (int32_t forum = run.first; forum < run.first + run.count; ++forum) {
        visit(change.display, change.item, *change.field, forum,
              std::string_view(change.replaced).substr(at, size));
        at += size;
      }
    }
  }
}

}  // namespace quorbis
