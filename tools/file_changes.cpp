/*
 * Compares two forum data files by walking them in step, record by record, and writes the
 * differences as text. Each Side holds its reader and current record; the loop in WriteFileChanges
 * advances both until both have ended, and only then are read errors and the leftover bytes after
 * the last whole records looked at. Lines collect in a buffer that is sent on in pieces.
 */
#include "tools/file_changes.h"

#include <optional>
#include <string_view>

#include "tools/change_lines.h"
#include "tools/message_text.h"
#include "tools/record_reader.h"

namespace quorbis {

namespace {

// One of the two files, read a record at a time.
struct Side {
  std::string shown;  // the name as given, fit for a message
  std::optional<RecordReader> records;
  std::string_view record;  // the current one
  bool ended = false;
};

// The line for the bytes after the last whole record, where they differ.
std::string TailLine(const Side& old, const Side& now) {
  // Needs both readers at their end. Equal tails give no line even where the record counts differ,
  // because the loop has already listed the extra records.
  const RecordReader& a = *old.records;
  const RecordReader& b = *now.records;
  if (a.tail() == b.tail()) return {};
  const auto bytes = [](const RecordReader& side) {
    return Counted(static_cast<int64_t>(side.tail().size()), "byte", "bytes") + " after its " +
           Counted(side.wholeRecords(), "whole record", "whole records");
  };
  if (a.tail().size() == b.tail().size() && a.wholeRecords() == b.wholeRecords()) {
    return "the end of the files: the " +
           Counted(static_cast<int64_t>(a.tail().size()), "byte", "bytes") + " after the " +
           Counted(a.wholeRecords(), "whole record", "whole records") + " differ\n";
  }
  return "the end of the files: " + old.shown + " has " + bytes(a) + ", " + now.shown + " " +
         bytes(b) + "\n";
}

}  // namespace

FileChanges WriteFileChanges(int oldFile, const std::string& oldShown, int newFile,
                             const std::string& newShown, TextSink& out) {
  Side sides[2];
  sides[0].shown = oldShown;
  sides[0].records.emplace(oldFile);
  sides[1].shown = newShown;
  sides[1].records.emplace(newFile);
  Side& old = sides[0];
  Side& now = sides[1];
  FileChanges changes;
  std::string lines;
  for (int64_t forum = 1;; ++forum) {
    for (Side& side : sides) {
      // A side that has ended is not read again while the longer file runs on.
      if (!side.ended) side.ended = !side.records->Next(side.record);
    }
    if (old.ended && now.ended) break;
    if (old.ended || now.ended) {
      const Side& only = old.ended ? now : old;
      lines += ForumLabel(forum, only.record) + ": only in " + only.shown + "\n";
    } else {
      AppendRecordChanges(forum, old.record, now.record, lines);
    }
    if (lines.size() > 64 * 1024) {
      // Set before the buffer is emptied, because the test after the loop sees only the lines
      // still in it.
      changes.differ = true;
      out.Write(lines);
      lines.clear();
    }
  }
  // A failed read also ends its side in the loop, so lines still in the buffer may wrongly say
  // "only in"; returning here drops them.
  for (int side = 0; side < 2; ++side) {
    if (const int error = sides[side].records->error()) {
      changes.error = error;
      changes.failedSide = side;
      return changes;
    }
  }
  lines += TailLine(old, now);
  changes.differ = changes.differ || !lines.empty();
  out.Write(lines);
  return changes;
}

}  // namespace quorbis
