/*
 * Compares two records of a forum and gathers what differs in one text buffer, as lines for people
 * or as objects of a JSON array. Records finds the differences and hands each to Change, which
 * appends to the buffer itself or through the JSON writer, which fills the same buffer. Whole
 * changes leave for the sink once enough has gathered. Finish has to come last, since it closes
 * the array that the constructor opened and sends the rest.
 */
#include "tools/formats/change_output.h"

#include "record/field_views.h"
#include "tools/formats/change_lines.h"
#include "tools/formats/tool_output.h"

namespace quorbis {

namespace {

constexpr size_t SendSize = 64 * 1024;

}  // namespace

ChangeOutput::ChangeOutput(TextSink& out, bool json) : out_(out), json_(json) {
  if (json_) writer_.BeginArray();
}

void ChangeOutput::Records(int64_t forum, std::string_view before, std::string_view after) {
  if (before == after) return;
  const std::string label = ForumLabel(forum, after);
  for (const ForumField& field : ForumFields) {
    if (FieldBytes(field, before) == FieldBytes(field, after)) continue;
    // Left empty for JSON, where Change does not look at the line.
    const std::string line =
        json_ ? std::string() : label + ": " + FieldChange(field, before, after);
    const std::string old = ValueView(field, before);
    const std::string now = ValueView(field, after);
    if (json_ && old == now) {
      // The values read the same: the stored bytes say what changed.
      Change(forum, field.name, HexBytes(FieldBytes(field, before)),
             HexBytes(FieldBytes(field, after)), line);
    } else {
      Change(forum, field.name, old, now, line);
    }
  }
  // Both records must reach ReservedOffset, as substr throws when it starts past the end.
  const std::string_view oldReserved = before.substr(ReservedOffset, ReservedSize);
  const std::string_view newReserved = after.substr(ReservedOffset, ReservedSize);
  if (oldReserved != newReserved) {
    Change(forum, "reserved", HexBytes(oldReserved), HexBytes(newReserved),
           label + ": " + ReservedChange());
  }
}

void ChangeOutput::Change(std::optional<int64_t> forum, std::optional<std::string_view> field,
                          std::optional<std::string_view> before,
                          std::optional<std::string_view> after, std::string_view line) {
  // Set before the empty line returns below, so a change without a line for people still counts.
  any_ = true;
  if (!json_) {
    if (line.empty()) return;
    text_ += line;
    text_ += '\n';
    SendWhenFull();
    return;
  }
  const auto value = [this](const std::optional<std::string_view>& text) {
    if (text) {
      writer_.String(*text);
    } else {
      writer_.Null();
    }
  };
  writer_.BeginObject();
  writer_.Key("forum");
  if (forum) {
    writer_.Integer(*forum);
  } else {
    writer_.Null();
  }
  writer_.Key("field");
  value(field);
  writer_.Key("old");
  value(before);
  writer_.Key("new");
  value(after);
  writer_.EndObject();
  SendWhenFull();
}

void ChangeOutput::Finish() {
  if (json_) writer_.EndArray();
  out_.Write(text_);
  text_.clear();
}

void ChangeOutput::SendWhenFull() {
  // Checked after a whole change is appended, so a piece sent here is 65536 bytes or more and ends
  // where a change ends.
  if (text_.size() < SendSize) return;
  out_.Write(text_);
  text_.clear();
}

int FinishJsonDryRun(int64_t changes, int64_t forums, TextSink& err) {
  const std::string summary = ChangeCount(changes, forums);
  err.Write(changes == 0 ? summary + "\n" : summary + " (a dry run: nothing was written)\n");
  return ToolSuccess;
}

}  // namespace quorbis
