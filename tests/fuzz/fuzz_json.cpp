// The JSON reader and writer. Input: the piece size, the limits, the text (see
// reader_checks.h). The reader never crashes; reading in pieces gives what
// reading at once gives; every position it reports is where that byte stands;
// what it reads, written and read again, is the same; and any texts (the
// text cut at 0x1E into objects, at 0x1F into members, the name before the
// first 0x1D of a member and the value after it) written and read are the same.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "reader_checks.h"
#include "support/utf8.h"
#include "tools/json_reader.h"
#include "tools/json_writer.h"

namespace {

using quorbis::JsonMember;
using quorbis::JsonReader;
using quorbis::JsonRow;

struct Rows {
  std::vector<std::vector<JsonMember>> rows;
  std::string trace;  // every name, value and position, and the error, as text
  bool good = false;
};

Rows Read(std::string_view text, size_t piece, const quorbis::RowLimits& limits) {
  JsonReader reader(limits);
  Rows result;
  int64_t number = 0;
  uint64_t lastOffset = 0;
  const auto onRow = [&](const JsonRow& row) {
    FUZZ_REQUIRE(row.number == ++number);
    FUZZ_REQUIRE(row.position.offset >= lastOffset);
    fuzz::RequireInside(text, row.position);
    FUZZ_REQUIRE(text[row.position.offset] == '{');
    fuzz::Describe(result.trace, row.position);
    lastOffset = row.position.offset;
    for (const JsonMember& member : row.members) {
      fuzz::RequireInside(text, member.namePosition);
      fuzz::RequireInside(text, member.position);
      FUZZ_REQUIRE(member.namePosition.offset > lastOffset);
      FUZZ_REQUIRE(member.position.offset > member.namePosition.offset);
      FUZZ_REQUIRE(text[member.namePosition.offset] == '"');
      lastOffset = member.position.offset;
      if (member.isNumber) {
        FUZZ_REQUIRE(text.substr(member.position.offset, member.value.size()) == member.value);
      } else {
        FUZZ_REQUIRE(text[member.position.offset] == '"');
      }
      FUZZ_REQUIRE(!quorbis::FindInvalidUtf8(member.name));
      FUZZ_REQUIRE(!quorbis::FindInvalidUtf8(member.value));
      fuzz::Describe(result.trace, member.position);
      result.trace += member.name + '\x1D' + (member.isNumber ? "#" : "") + member.value + '\x1F';
    }
    result.rows.push_back(row.members);
  };
  result.good = fuzz::ReadInPieces(reader, text, piece, onRow);
  FUZZ_REQUIRE(result.good == !reader.error());
  if (reader.error()) {
    fuzz::RequireInside(text, reader.error()->position);
    FUZZ_REQUIRE(!reader.error()->message.empty());
    fuzz::Describe(result.trace, reader.error()->position);
    result.trace += reader.error()->message;
  }
  return result;
}

// An integer as written that int64 holds and that reads back in the same
// spelling (not -0).
bool FitsInteger(const std::string& digits, int64_t& value) {
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() &&
         std::to_string(value) == digits;
}

// Writes the rows; numbers that do not fit an int64 as strings, which the
// comparison then allows.
std::string Write(const std::vector<std::vector<JsonMember>>& rows) {
  std::string out;
  quorbis::JsonWriter writer(out);
  writer.BeginArray();
  for (const auto& row : rows) {
    writer.BeginObject();
    for (const JsonMember& member : row) {
      writer.Key(member.name);
      int64_t value = 0;
      if (member.isNumber && FitsInteger(member.value, value)) {
        writer.Integer(value);
      } else {
        writer.String(member.value);
      }
    }
    writer.EndObject();
  }
  writer.EndArray();
  return out;
}

bool SameValues(const std::vector<std::vector<JsonMember>>& written,
                const std::vector<std::vector<JsonMember>>& read) {
  if (written.size() != read.size()) return false;
  for (size_t r = 0; r < written.size(); ++r) {
    if (written[r].size() != read[r].size()) return false;
    for (size_t m = 0; m < written[r].size(); ++m) {
      const JsonMember& a = written[r][m];
      const JsonMember& b = read[r][m];
      int64_t value = 0;
      const bool asNumber = a.isNumber && FitsInteger(a.value, value);
      if (a.name != b.name || a.value != b.value || asNumber != b.isNumber) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ReaderInput input = fuzz::SplitInput(data, size);

  const Rows whole = Read(input.text, input.text.size() + 1, input.limits);
  const Rows pieces = Read(input.text, input.piece, input.limits);
  FUZZ_REQUIRE(whole.trace == pieces.trace);
  FUZZ_REQUIRE(whole.good == pieces.good);

  if (whole.good) {
    const Rows again = Read(Write(whole.rows), 5, input.limits);
    FUZZ_REQUIRE(again.good);
    FUZZ_REQUIRE(SameValues(whole.rows, again.rows));
  }

  // Any texts as names and values; each name made unique by its place.
  if (!quorbis::FindInvalidUtf8(input.text)) {
    std::vector<std::vector<JsonMember>> rows;
    for (const std::string& row : fuzz::Cut(input.text, '\x1E')) {
      rows.emplace_back();
      for (const std::string& member : fuzz::Cut(row, '\x1F')) {
        const size_t mark = member.find('\x1D');
        JsonMember written;
        written.name = std::to_string(rows.back().size()) + ":" + member.substr(0, mark);
        written.value = mark == std::string::npos ? "" : member.substr(mark + 1);
        rows.back().push_back(std::move(written));
      }
      if (rows.back().size() > quorbis::RowLimits{}.maxValues) return 0;
    }
    const Rows read = Read(Write(rows), input.piece, {});
    FUZZ_REQUIRE(read.good);
    FUZZ_REQUIRE(SameValues(rows, read.rows));
  }
  return 0;
}
