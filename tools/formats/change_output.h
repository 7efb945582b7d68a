// Where the changes of diff, and of the dry runs of set and import, go: a
// line each for people, or with --json one array of objects for scripts,
// each a forum, a field and the two values as the export writes them:
//
//   [
//     {
//       "forum": 3,
//       "field": "KeepUploadsInForum",
//       "old": "N",
//       "new": "Y"
//     }
//   ]
//
// A value a side does not have is null; a change that is no field's (the
// reserved bytes, the bytes after the last whole record) has the field
// "reserved" or null and its bytes in hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "record/forum_record.h"
#include "tools/formats/json_writer.h"
#include "tools/formats/tool_output.h"

namespace quorbis {

class ChangeOutput {
 public:
  ChangeOutput(TextSink& out, bool json);
  ChangeOutput(const ChangeOutput&) = delete;
  ChangeOutput& operator=(const ChangeOutput&) = delete;

  bool json() const { return json_; }
  // Whether any change was given.
  bool any() const { return any_; }

  // Each field in which two whole records of forum `forum` differ, in the
  // order of the record, then the reserved bytes where they differ; the
  // lines label the forum by `after`.
  void Records(int64_t forum, std::string_view before, std::string_view after);

  // One change. `forum` and `field` are null in the JSON where not given;
  // `line` is its line for people, without the line end.
  void Change(std::optional<int64_t> forum, std::optional<std::string_view> field,
              std::optional<std::string_view> before, std::optional<std::string_view> after,
              std::string_view line);

  // Sends what is held; the JSON array is closed.
  void Finish();

 private:
  void SendWhenFull();

  TextSink& out_;
  bool json_;
  bool any_ = false;
  std::string text_;
  JsonWriter writer_{text_};
};

// The end of a dry run whose changes went out as JSON: its summary goes to
// `err`, so that standard output holds the JSON alone. Returns the exit
// status, success.
int FinishJsonDryRun(int64_t changes, int64_t forums, TextSink& err);

}  // namespace quorbis
