/*
 * Compares two forum data files in step, a record at a time, and sends the differences to a
 * ChangeOutput. Forums are paired by position, so a record removed from the middle of one file
 * shifts the pairs after it. WriteFileChanges walks both files to their ends, reports records that
 * differ or that only one file holds, and only then compares the bytes left after the last whole
 * records.
 */
#include "tools/board/file_changes.h"

#include <optional>
#include <string_view>

#include "record/field_views.h"
#include "tools/board/record_reader.h"
#include "tools/formats/change_lines.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

// One of the two files, read a record at a time.
struct Side {
  std::string shown;  // the name as given, fit for a message
  // Optional so that a Side can exist before its reader is built on a file.
  std::optional<RecordReader> records;
  std::string_view record;  // the current one
  bool ended = false;
};

// The change of the bytes after the last whole record, where they differ.
void TailChange(const Side& old, const Side& now, ChangeOutput& out) {
  const RecordReader& a = *old.records;
  const RecordReader& b = *now.records;
  // Equal tails are no change even where the record counts differ, since OnlyIn has already
  // reported the extra records.
  if (a.tail() == b.tail()) return;
  const auto bytes = [](const RecordReader& side) {
    return Counted(static_cast<int64_t>(side.tail().size()), "byte", "bytes") + " after its " +
           Counted(side.wholeRecords(), "whole record", "whole records");
  };
  std::string line;
  if (a.tail().size() == b.tail().size() && a.wholeRecords() == b.wholeRecords()) {
    line = "the end of the files: the " +
           Counted(static_cast<int64_t>(a.tail().size()), "byte", "bytes") + " after the " +
           Counted(a.wholeRecords(), "whole record", "whole records") + " differ";
  } else {
    line = "the end of the files: " + old.shown + " has " + bytes(a) + ", " + now.shown + " " +
           bytes(b);
  }
  out.Change(std::nullopt, std::nullopt, HexBytes(a.tail()), HexBytes(b.tail()), line);
}

// A record only one file holds: a line, or in JSON each of its values
// against null.
void OnlyIn(int64_t forum, const Side& side, bool isOld, ChangeOutput& out) {
  if (!out.json()) {
    out.Change(forum, std::nullopt, std::nullopt, std::nullopt,
               ForumLabel(forum, side.record) + ": only in " + side.shown);
    return;
  }
  for (const ForumField& field : ForumFields) {
    const std::string value = ValueView(field, side.record);
    out.Change(forum, field.name, isOld ? std::optional<std::string_view>(value) : std::nullopt,
               isOld ? std::nullopt : std::optional<std::string_view>(value), "");
  }
}

}  // namespace

Result<FileChanges> WriteFileChanges(int oldFile, const std::string& oldShown, int newFile,
                                     const std::string& newShown, ChangeOutput& out) {
  Side sides[2];
  sides[0].shown = oldShown;
  sides[0].records.emplace(oldFile);
  sides[1].shown = newShown;
  sides[1].records.emplace(newFile);
  Side& old = sides[0];
  Side& now = sides[1];
  FileChanges changes;
  for (int64_t forum = 1;; ++forum) {
    for (Side& side : sides) {
      // A side that has ended is not read again while the longer file goes on.
      if (!side.ended) side.ended = !side.records->Next(side.record);
    }
    if (old.ended && now.ended) break;
    if (old.ended || now.ended) {
      // Exactly one side has ended here, so now.ended means that the record is the old file's.
      OnlyIn(forum, old.ended ? now : old, now.ended, out);
      ++changes.forums;
    } else if (old.record != now.record) {
      out.Records(forum, old.record, now.record);
      ++changes.forums;
    }
  }
  // A failed read ends a side just as the end of its file does, so the status must be checked
  // before the tails are compared.
  for (const Side& side : sides) {
    if (!side.records->status()) return Error{side.records->status().code(), side.shown};
  }
  TailChange(old, now, out);
  // The tails count apart from the forums: equal records with 5 extra bytes in one file give
  // forums 0 and differ true.
  changes.differ = changes.forums > 0 || old.records->tail() != now.records->tail();
  return changes;
}

}  // namespace quorbis
