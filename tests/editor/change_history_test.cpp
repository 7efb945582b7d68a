// The history of a run's changes on its own: which writes make one change,
// what it gives back, and an undo that writes the kept bytes back and cuts
// the file to its size before.
#include "editor/change_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/board_fixture.h"
#include "common/work_copy.h"
#include "editor/item_table.h"

namespace quorbis::testing {
namespace {

struct Write {
  int16_t display;
  char item;
  int32_t forum;
  std::string replaced;
  bool operator==(const Write&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Write& write) {
  return out << "{" << write.display << write.item << " forum " << write.forum << " '"
             << write.replaced << "'}";
}

std::vector<Write> Writes(const ChangeHistory& history) {
  std::vector<Write> writes;
  history.ForEachWrite([&](int16_t display, char item, const ForumField& field, int32_t forum,
                           std::string_view replaced) {
    EXPECT_EQ(FindField(display, item), &field);
    writes.push_back({display, item, forum, std::string(replaced)});
  });
  return writes;
}

const ForumField& Flag() { return *FindField(0, 'B'); }
const ForumField& Level() { return *FindField(1, 'B'); }

TEST(ChangeHistoryTest, AnEditIsOneChangeAndAWriteOutsideOneIsAChangeOfItsOwn) {
  ChangeHistory history;
  history.Begin("1-9", Flag(), 9);
  for (int32_t forum : {1, 2, 3, 7, 9}) {
    history.Record(0, 'B', Flag(), forum, std::string("N\0", 2), 0);
  }
  history.End();
  history.Begin("", Level(), 1);
  history.End();  // wrote nothing: not kept
  history.Record(1, 'B', Level(), 4, "ab", 0);
  history.Record(1, 'B', Level(), 5, std::string("c"), 0);  // short: padded with NUL
  EXPECT_EQ(history.changeCount(), 3u);
  EXPECT_EQ(history.writeCount(), 7u);
  const std::string no("N\0", 2);
  EXPECT_EQ(Writes(history), (std::vector<Write>{{0, 'B', 1, no},
                                                 {0, 'B', 2, no},
                                                 {0, 'B', 3, no},
                                                 {0, 'B', 7, no},
                                                 {0, 'B', 9, no},
                                                 {1, 'B', 4, "ab"},
                                                 {1, 'B', 5, std::string("c\0", 2)}}));
}

TEST(ChangeHistoryTest, AnUndoWritesTheKeptBytesBackAndCutsTheFileToItsSizeBefore) {
  TempDir dir;
  const std::string path = dir / "TMPFORUM.DAT";
  const std::string original = std::string(RecordSize, 'a') + std::string(RecordSize, 'b');
  // Records of one byte: the file grows only as far as each write goes.
  WorkFile file = WorkCopyHolding(dir.path(), "TMPFORUM.DAT", original, 1);
  ChangeHistory history;
  // A mass edit over forums 1 to 3, the third past the end, and then one
  // edit of forum 2's level.
  const auto write = [&](int16_t display, const ForumField& field, int32_t forum,
                         std::string_view bytes) {
    std::string replaced(static_cast<size_t>(field.size), '\0');
    const int64_t at = RecordOffset(forum) + field.offset;
    file.ReadAt(at, replaced.data(), replaced.size());
    history.Record(display, 'B', field, forum, replaced, file.size());
    file.WriteAt(at, bytes.data(), bytes.size());
  };
  history.Begin("1-3", Flag(), 3);
  for (int32_t forum = 1; forum <= 3; ++forum) write(0, Flag(), forum, std::string("Y\0", 2));
  history.End();
  history.Begin("", Level(), 1);
  write(1, Level(), 2, "\x05");
  history.End();
  ASSERT_EQ(file.size(), RecordOffset(3) + Flag().offset + 2);

  std::string afterMass = original;
  for (int32_t forum = 1; forum <= 2; ++forum) {
    afterMass.replace(static_cast<size_t>(RecordOffset(forum) + Flag().offset), 2,
                      std::string("Y\0", 2));
  }
  afterMass.resize(static_cast<size_t>(file.size()), '\0');
  afterMass.replace(static_cast<size_t>(RecordOffset(3) + Flag().offset), 2, std::string("Y\0", 2));

  EXPECT_EQ(history.UndoLast(file), (ChangeSummary{1, 'B', "", 2}));
  EXPECT_EQ(ReadWholeFile(path), afterMass);
  EXPECT_EQ(history.UndoLast(file), (ChangeSummary{0, 'B', "1-3", 1}));
  EXPECT_EQ(ReadWholeFile(path), original);
  EXPECT_EQ(file.size(), static_cast<int64_t>(original.size()));
  EXPECT_TRUE(history.empty());
  EXPECT_EQ(history.UndoLast(file), std::nullopt);
}

}  // namespace
}  // namespace quorbis::testing
