// Test helpers: a whole text read by the streaming CSV reader (in pieces)
// or the JSON reader in pieces of a
// given size, the result kept as plain values.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "tools/formats/csv_reader.h"
#include "tools/formats/json_rows.h"

namespace quorbis::testing {

using Rows = std::vector<std::vector<std::string>>;

// A reader's failure taken apart: "line 3, column 7: " and the message
// (the offset is not said, and is left 0); nothing when it read the text.
inline std::optional<InputError> FaultOf(const Result<void>& read) {
  if (read) return std::nullopt;
  InputError fault{{0, 0, 0}, read.error().what};
  long long line = 0;
  long long column = 0;
  int used = 0;
  if (std::sscanf(fault.message.c_str(), "line %lld, column %lld: %n", &line, &column, &used) ==
          2 &&
      used > 0) {
    fault = {{0, line, column}, fault.message.substr(static_cast<size_t>(used))};
  }
  return fault;
}

// Feeds the text `piece` bytes at a time (0: all at once), then ends it;
// the first failure.
template <typename Reader, typename Handler>
Result<void> FeedAll(Reader& reader, std::string_view text, size_t piece, const Handler& handler) {
  const size_t step = piece == 0 ? std::max<size_t>(text.size(), 1) : piece;
  for (size_t at = 0; at < text.size(); at += step) {
    if (Result<void> fed = reader.Feed(text.substr(at, step), handler); !fed) return fed;
  }
  return reader.Finish(handler);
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
    for (const CsvField& field : record.fields) values.emplace_back(field.value);
    result.records.push_back(std::move(values));
    // The values live only during the call.
    CsvRecord kept = record;
    for (size_t i = 0; i < kept.fields.size(); ++i) kept.fields[i].value = result.records.back()[i];
    result.full.push_back(std::move(kept));
  };
  result.error = FaultOf(FeedAll(reader, text, piece, onRecord));
  for (const CsvField& field : reader.header().fields) result.header.emplace_back(field.value);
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
  result.error = FaultOf(ReadJsonRows(input, [&](const JsonRow& row) {
    std::vector<std::string> members;
    for (const JsonMember& member : row.members) {
      members.push_back(std::string(member.name) + "=" + (member.isNumber ? "#" : "") +
                        std::string(member.value));
    }
    result.rows.push_back(std::move(members));
    JsonRow kept = row;
    for (JsonMember& member : kept.members) member.name = member.value = {};
    result.full.push_back(std::move(kept));
  }));
  return result;
}

// The piece sizes every reader test is run with.
inline constexpr size_t PieceSizes[] = {0, 1, 2, 3, 7};

}  // namespace quorbis::testing
