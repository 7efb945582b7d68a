// quorbis diff OLD NEW: two forum data files, field by field.
#include <cstring>
#include <optional>
#include <string>

#include "support/file_reading.h"
#include "tools/change_lines.h"
#include "tools/commands.h"
#include "tools/message_text.h"
#include "tools/record_reader.h"

namespace quorbis {

namespace {

// One of the two files, read a record at a time.
struct Side {
  std::string shown;  // the name as given, fit for a message
  FileDescriptor file;
  std::optional<RecordReader> records;
  std::string_view record;  // the current one
  // Once set, Next is not called on this side again, while the longer file is read on alone.
  bool ended = false;
};

// The line for the bytes after the last whole record, where they differ.
std::string TailLine(const Side& old, const Side& now) {
  const RecordReader& a = *old.records;
  const RecordReader& b = *now.records;
  // Equal tails give no line even when the record counts differ: the extra records already have
  // their own "only in" lines.
  if (a.tail() == b.tail()) return {};
  const auto bytes = [](const RecordReader& side) {
    return Counted(static_cast<int64_t>(side.tail().size()), "byte", "bytes") + " after its " +
           Counted(side.wholeRecords(), "whole record", "whole records");
  };
  // With size and count the same on both sides only the content differs, so one phrase serves
  // both; otherwise each file's own figures are given.
  if (a.tail().size() == b.tail().size() && a.wholeRecords() == b.wholeRecords()) {
    return "the end of the files: the " +
           Counted(static_cast<int64_t>(a.tail().size()), "byte", "bytes") + " after the " +
           Counted(a.wholeRecords(), "whole record", "whole records") + " differ\n";
  }
  return "the end of the files: " + old.shown + " has " + bytes(a) + ", " + now.shown + " " +
         bytes(b) + "\n";
}

}  // namespace

int RunDiff(const ToolArguments& arguments, ToolContext& context) {
  Side sides[2];
  for (size_t i = 0; i < 2; ++i) {
    Side& side = sides[i];
    // at() throws when an operand is absent, so the plain index further down is within range.
    side.shown = Printable(arguments.operands.at(i));
    struct stat info {};
    int error = 0;
    side.file = OpenRegularFile(arguments.operands[i], info, error);
    if (!side.file.ok()) {
      context.err.Write(
          "quorbis diff: cannot read " + side.shown + ": " +
          (error == ENODEV ? std::string("not a regular file") : std::strerror(error)) + "\n");
      return ToolCannotRead;
    }
    // The reader works on the descriptor that `file` holds, so `file` must stay open as long as
    // the reader is used.
    side.records.emplace(side.file.get());
  }
  Side& old = sides[0];
  Side& now = sides[1];
  bool differ = false;
  std::string lines;
  for (int64_t forum = 1;; ++forum) {
    for (Side& side : sides) {
      // Both files advance together and records are paired by number alone. A record inserted at
      // the front of one file therefore shifts every later pair.
      if (!side.ended) side.ended = !side.records->Next(side.record);
    }
    if (old.ended && now.ended) break;
    if (old.ended || now.ended) {
      // The loop has already left if both ended, so exactly one side still has a record here.
      const Side& only = old.ended ? now : old;
      lines += ForumLabel(forum, only.record) + ": only in " + only.shown + "\n";
    } else {
      AppendRecordChanges(forum, old.record, now.record, lines);
    }
    if (lines.size() > 64 * 1024) {
      // Must be remembered before `lines` is cleared, or a difference already written would be
      // lost to the result when nothing follows it.
      differ = true;
      context.out.Write(lines);
      lines.clear();
    }
  }
  // Next also returns false when reading fails, which the loop takes for an end. The errors are
  // looked at before the tails are compared, so that a failed read is reported as such and not as
  // a difference at the end.
  for (const Side& side : sides) {
    if (const int error = side.records->error()) {
      context.err.Write("quorbis diff: cannot read " + side.shown + ": " + std::strerror(error) +
                        "\n");
      return ToolCannotRead;
    }
  }
  lines += TailLine(old, now);
  // Text still waiting counts as a difference too, including a tail line alone. Files that differ
  // give ToolRefused; ToolCannotRead is kept for reading failures.
  differ = differ || !lines.empty();
  context.out.Write(lines);
  return differ ? ToolRefused : ToolSuccess;
}

}  // namespace quorbis
