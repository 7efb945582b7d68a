// quorbis diff OLD NEW: two forum data files, field by field.
#include <cstring>
#include <string>
#include <vector>

#include "record/forum_record.h"
#include "support/file_reading.h"
#include "tools/change_lines.h"
#include "tools/commands.h"
#include "tools/message_text.h"

namespace quorbis {

namespace {

constexpr size_t BlockRecords = 4096;
constexpr size_t BlockSize = BlockRecords * RecordSize;

// One of the two files, read a block at a time.
struct Side {
  std::string shown;  // the name as given, fit for a message
  FileDescriptor file;
  std::vector<char> block = std::vector<char>(BlockSize);
  size_t got = 0;           // bytes in the block
  bool ended = false;       // a block came back short: the file ends in it
  int64_t whole = 0;        // whole records read so far
  std::string tail;         // the bytes after the last whole record

  size_t Records() const { return got / RecordSize; }
  std::string_view Record(size_t i) const {
    return std::string_view(block.data() + i * RecordSize, RecordSize);
  }
};

std::string Counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The lines for two whole records of the same forum.
void CompareRecords(int64_t forum, std::string_view before, std::string_view after,
                    std::string& lines) {
  if (before == after) return;
  const std::string label = ForumLabel(forum, after);
  for (const ForumField& field : ForumFields) {
    if (FieldBytes(field, before) != FieldBytes(field, after)) {
      lines += label + ": " + FieldChange(field, before, after) + "\n";
    }
  }
  if (before.substr(ReservedOffset, ReservedSize) != after.substr(ReservedOffset, ReservedSize)) {
    lines += label + ": the " + std::to_string(ReservedSize) + " reserved bytes from offset " +
             std::to_string(ReservedOffset) + " differ\n";
  }
}

// The line for the bytes after the last whole record, where they differ.
std::string TailLine(const Side& old, const Side& now) {
  if (old.tail == now.tail) return {};
  const auto bytes = [](const Side& side) {
    return Counted(static_cast<int64_t>(side.tail.size()), "byte", "bytes") + " after its " +
           Counted(side.whole, "whole record", "whole records");
  };
  if (old.tail.size() == now.tail.size() && old.whole == now.whole) {
    return "the end of the files: the " + Counted(static_cast<int64_t>(old.tail.size()), "byte", "bytes") +
           " after the " + Counted(old.whole, "whole record", "whole records") + " differ\n";
  }
  return "the end of the files: " + old.shown + " has " + bytes(old) + ", " + now.shown + " " +
         bytes(now) + "\n";
}

}  // namespace

int RunDiff(const ToolArguments& arguments, ToolContext& context) {
  Side sides[2];
  for (int i = 0; i < 2; ++i) {
    Side& side = sides[i];
    side.shown = Printable(arguments.operands.at(static_cast<size_t>(i)));
    struct stat info {};
    int error = 0;
    side.file = OpenRegularFile(arguments.operands[static_cast<size_t>(i)], info, error);
    if (!side.file.ok()) {
      context.err.Write("quorbis diff: cannot read " + side.shown + ": " +
                        (error == ENODEV ? std::string("not a regular file") : std::strerror(error)) +
                        "\n");
      return ToolCannotRead;
    }
  }
  Side& old = sides[0];
  Side& now = sides[1];
  bool differ = false;
  for (int64_t offset = 0; !old.ended || !now.ended; offset += static_cast<int64_t>(BlockSize)) {
    for (Side& side : sides) {
      side.got = 0;
      if (side.ended) continue;
      if (const int error = ReadAt(side.file.get(), offset, side.block, side.got)) {
        context.err.Write("quorbis diff: cannot read " + side.shown + ": " +
                          std::strerror(error) + "\n");
        return ToolCannotRead;
      }
      if (side.got < BlockSize) {
        side.ended = true;
        side.tail.assign(side.block.data() + side.Records() * RecordSize,
                         side.got % RecordSize);
      }
    }
    std::string lines;
    const size_t common = std::min(old.Records(), now.Records());
    for (size_t i = 0; i < common; ++i) {
      CompareRecords(old.whole + static_cast<int64_t>(i) + 1, old.Record(i), now.Record(i), lines);
    }
    for (const Side* side : {&old, &now}) {
      for (size_t i = common; i < side->Records(); ++i) {
        lines += ForumLabel(side->whole + static_cast<int64_t>(i) + 1, side->Record(i)) +
                 ": only in " + side->shown + "\n";
      }
    }
    old.whole += static_cast<int64_t>(old.Records());
    now.whole += static_cast<int64_t>(now.Records());
    differ = differ || !lines.empty();
    context.out.Write(lines);
  }
  const std::string tail = TailLine(old, now);
  context.out.Write(tail);
  return differ || !tail.empty() ? ToolRefused : ToolSuccess;
}

}  // namespace quorbis
