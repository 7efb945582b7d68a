#include "browser/change_review.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

#include "browser/forum_row.h"
#include "browser/list_header.h"
#include "console/pc_palette.h"
#include "editor/prompt_lines.h"
#include "record/field_views.h"
#include "support/text.h"

namespace quorbis {

namespace {

constexpr int CountRow = 3;
constexpr int HeaderRow = 5;
constexpr int FirstEntryRow = 6;
constexpr int LastEntryRow = 20;
constexpr int PromptRow = 22;
constexpr int ItemColumn = 33;  // where the list's field columns start
constexpr int ValueColumn = 59;
// A path's two values (30 cells each) do not fit behind its item: they
// stand on the row below, under the name.
constexpr int PathValueColumn = 10;
constexpr std::string_view Arrow = " -> ";

int RowsOf(const UnsavedChange& change) {
  return change.item->field->kind == FieldKind::Path ? 2 : 1;
}

// The first change of every page.
std::vector<size_t> PageStarts(const std::vector<UnsavedChange>& changes) {
  std::vector<size_t> starts;
  int row = LastEntryRow + 1;
  for (size_t i = 0; i < changes.size(); ++i) {
    if (row + RowsOf(changes[i]) - 1 > LastEntryRow) {
      starts.push_back(i);
      row = FirstEntryRow;
    }
    row += RowsOf(changes[i]);
  }
  return starts;
}

std::string Padded(std::string_view text, size_t width) {
  std::string padded(text);
  padded.resize(std::max(width, padded.size()), ' ');
  return padded;
}

void DrawHeader(Screen& screen, int32_t count) {
  ShowTitleBar(screen);
  screen.Locate(CountRow, 1);
  ShowCountLine(screen, "Unsaved Changes", count);
  screen.Locate(HeaderRow, 1);
  screen.SetColour(Black, LightGrey);
  screen.Print(" Number  Forum Name             ");
  screen.SetColour(Red, LightGrey);
  screen.Print(Padded("Item", ValueColumn - ItemColumn));
  screen.Print(Padded("Before -> Now", Screen::Columns - ValueColumn + 1));
}

// The change's line (two rows for a path) from `row` on: the forum's number
// and name as the working copy holds it, the item as the legend names it,
// and the field's cells as the list shows them, before and now.
void DrawChange(Screen& screen, int row, const WorkFile& file, const UnsavedChange& change) {
  const ForumField& field = *change.item->field;
  std::string now(RecordSize, '\0');
  file.ReadAt(RecordOffset(change.forum), now.data(), now.size());
  std::string before = now;
  before.replace(static_cast<size_t>(field.offset), static_cast<size_t>(field.size),
                 change.original, static_cast<size_t>(field.size));

  screen.Locate(row, 1);
  DrawForumNumberAndName(screen, change.forum, now);
  screen.Locate(row, ItemColumn);
  screen.SetColour(LightRed, Black);
  screen.Print(std::string_view(&change.item->item, 1));
  screen.SetColour(LightGrey, Black);
  screen.Print("-");
  screen.SetColour(LightCyan, Black);
  screen.Print(LegendDescription(change.item->display, change.item->item));

  if (RowsOf(change) == 2) {
    screen.Locate(row + 1, PathValueColumn);
  } else {
    screen.Locate(row, ValueColumn);
  }
  screen.SetColour(LightCyan, Black);
  screen.Print(ListView(field, before));
  screen.SetColour(LightGrey, Black);
  screen.Print(Arrow);
  screen.SetColour(LightCyan, Black);
  screen.Print(ListView(field, now));
}

}  // namespace

std::vector<UnsavedChange> UnsavedChanges(const ChangeHistory& history, const WorkFile& file) {
  std::vector<UnsavedChange> changes;
  changes.reserve(history.writeCount());
  history.ForEachWrite([&](int16_t display, char item, const ForumField& field, int32_t forum,
                           std::string_view replaced) {
    const EditItem* entry = FindItem(display, item);
    if (entry != nullptr && entry->field == &field) {
      changes.push_back({replaced.data(), forum, entry});
    }
  });
  // The writes come change by change, each in forum order; the stable sort
  // keeps the oldest write of a field first, and with it the field's bytes
  // at the start of the run.
  const auto key = [](const UnsavedChange& change) {
    return std::make_tuple(change.forum, change.item);
  };
  const auto before = [&](const UnsavedChange& a, const UnsavedChange& b) {
    return key(a) < key(b);
  };
  if (!std::is_sorted(changes.begin(), changes.end(), before)) {
    std::stable_sort(changes.begin(), changes.end(), before);
  }
  changes.erase(
      std::unique(changes.begin(), changes.end(),
                  [&](const UnsavedChange& a, const UnsavedChange& b) { return key(a) == key(b); }),
      changes.end());

  // Written back by hand, or never different (a value typed again): no change.
  std::string now;
  std::erase_if(changes, [&](const UnsavedChange& change) {
    const ForumField& field = *change.item->field;
    now.assign(static_cast<size_t>(field.size), '\0');
    file.ReadAt(RecordOffset(change.forum) + field.offset, now.data(), now.size());
    return std::memcmp(now.data(), change.original, now.size()) == 0;
  });
  return changes;
}

void ShowChangeReview(Console& console, const WorkFile& file,
                      const std::vector<UnsavedChange>& changes) {
  const std::vector<size_t> starts = PageStarts(changes);
  if (starts.empty()) return;
  Screen& screen = console.screen();
  size_t page = 0;
  for (;;) {
    DrawHeader(screen, static_cast<int32_t>(std::min<size_t>(changes.size(), INT32_MAX)));
    const size_t end = page + 1 < starts.size() ? starts[page + 1] : changes.size();
    int row = FirstEntryRow;
    for (size_t i = starts[page]; i < end; ++i) {
      DrawChange(screen, row, file, changes[i]);
      row += RowsOf(changes[i]);
    }

    screen.Locate(PromptRow, 1);
    if (starts.size() == 1) {
      WaitAnyKey(console);
      return;
    }
    std::string prompt = "Page " + std::to_string(static_cast<int32_t>(page + 1)) + " Of " +
                         std::to_string(static_cast<int32_t>(starts.size())) +
                         " - [Enter] = Next Pg [P]rev Pg [Any Other Key] = Back To List ";
    PrintPrompt(console, prompt, PromptScheme::Yellow);
    // Enter and P page as the list does, wrapping at the ends.
    const PcKey key = console.ReadKey();
    if (key == PcKey::Char('\r')) {
      page = (page + 1) % starts.size();
    } else if (key == PcKey::Char('P') || key == PcKey::Char('p')) {
      page = (page + starts.size() - 1) % starts.size();
    } else {
      return;
    }
  }
}

}  // namespace quorbis
