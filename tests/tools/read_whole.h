// Test helpers: a whole text read by the streaming CSV reader (in pieces)
// or the JSON reader in pieces of a
// given size, the result kept as plain values.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/csv_reader.h"
#include "tools/formats/json_rows.h"

namespace quorbis::testing {

using Rows = std::vector<std::vector<std::string>>;

// Feeds the text `piece` bytes at a time (0: all at once), then ends it.
template <typename Reader, typename Handler>
void FeedAll(Reader& reader, std::string_view text, size_t piece, const Handler& handler) {
  const size_t step = piece == 0 ? std::max<size_t>(text.size(), 1) : piece;
  bool good = true;
  for (size_t at = 0; good && at < text.size(); at += step) {
    good = reader.Feed(text.substr(at, step), handler);
  }
  if (good) reader.Finish(handler);
}

struct CsvResult {
  std::vector<std::string> header;
  Rows records;
  std::vector<CsvRecord> full;  // with positions
  std::optional<InputError> error;
};

inline CsvResult ReadCsvText(std::string_view text, size_t piece = 0, RowLimits limits = {}) {
  CsvReader reader(limits);
  CsvResult result;
  const auto onRecord = [&](const CsvRecord& record) {
    std::vector<std::string> values;
    for (const CsvField& field : record.fields) values.push_back(field.value);
    result.records.push_back(std::move(values));
    result.full.push_back(record);
  };
  FeedAll(reader, text, piece, onRecord);
  for (const CsvField& field : reader.header().fields) result.header.push_back(field.value);
  result.error = reader.error();
  return result;
}

// A member as the tests compare it: "name=value", with '#' before a number's
// value ("Number=#3"); `full` keeps each row's places (its names and values
// emptied, as they live only during the call).
struct JsonResult {
  Rows rows;
  std::vector<JsonRow> full;
  std::optional<InputError> error;
};

inline JsonResult ReadJsonText(std::string_view text) {
  JsonText input;
  input.Reserve(text.size());
  if (!text.empty()) std::memcpy(input.data(), text.data(), text.size());
  input.SetSize(text.size());
  JsonResult result;
  result.error = ReadJsonRows(input, [&](const JsonRow& row) {
    std::vector<std::string> members;
    for (const JsonMember& member : row.members) {
      members.push_back(std::string(member.name) + "=" + (member.isNumber ? "#" : "") +
                        std::string(member.value));
    }
    result.rows.push_back(std::move(members));
    JsonRow kept = row;
    for (JsonMember& member : kept.members) member.name = member.value = {};
    result.full.push_back(std::move(kept));
  });
  return result;
}

// The piece sizes every reader test is run with.
inline constexpr size_t PieceSizes[] = {0, 1, 2, 3, 7};

}  // namespace quorbis::testing
