// The JSON input of import (simdjson underneath) and the writer. Input: the
// text (the first two bytes, which the other readers' targets take for their
// pieces and limits, are skipped likewise, so that one corpus serves). The
// reader never crashes; every offset it hands on is where its key, value or
// object begins; the place of a fault is inside the text; what it reads,
// written and read again, is the same; and any texts (the text cut at 0x1E
// into objects, at 0x1F into members, the name before the first 0x1D of a
// member and the value after it) written and read are the same.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "reader_checks.h"
#include "support/utf8.h"
#include "tools/formats/json_rows.h"
#include "tools/formats/json_writer.h"

namespace {

struct Member {
  std::string name;
  std::string value;
  bool isNumber = false;
};

struct Rows {
  std::vector<std::vector<Member>> rows;
  bool good = false;
};

Rows Read(std::string_view text) {
  quorbis::JsonText input;
  input.Reserve(text.size());
  if (!text.empty()) std::memcpy(input.data(), text.data(), text.size());
  input.SetSize(text.size());
  Rows result;
  int64_t number = 0;
  uint64_t lastOffset = 0;
  const auto onRow = [&](const quorbis::JsonRow& row) {
    FUZZ_REQUIRE(row.number == ++number);
    FUZZ_REQUIRE(row.offset >= lastOffset && row.offset < text.size());
    FUZZ_REQUIRE(text[row.offset] == '{');
    lastOffset = row.offset;
    std::vector<Member> members;
    for (const quorbis::JsonMember& member : row.members) {
      FUZZ_REQUIRE(member.nameOffset > lastOffset && member.nameOffset < text.size());
      FUZZ_REQUIRE(member.offset > member.nameOffset && member.offset < text.size());
      FUZZ_REQUIRE(text[member.nameOffset] == '"');
      lastOffset = member.offset;
      if (member.isNumber) {
        FUZZ_REQUIRE(text.substr(member.offset, member.value.size()) == member.value);
      } else {
        FUZZ_REQUIRE(text[member.offset] == '"');
      }
      FUZZ_REQUIRE(!quorbis::FindInvalidUtf8(member.name));
      FUZZ_REQUIRE(!quorbis::FindInvalidUtf8(member.value));
      members.push_back({std::string(member.name), std::string(member.value), member.isNumber});
    }
    result.rows.push_back(std::move(members));
  };
  const quorbis::Result<void> read = quorbis::ReadJsonRows(input, onRow);
  result.good = read.ok();
  if (!read) fuzz::RequireFaultInside(text, read.error().what);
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
std::string Write(const std::vector<std::vector<Member>>& rows) {
  std::string out;
  quorbis::JsonWriter writer(out);
  writer.BeginArray();
  for (const auto& row : rows) {
    writer.BeginObject();
    for (const Member& member : row) {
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

bool SameValues(const std::vector<std::vector<Member>>& written,
                const std::vector<std::vector<Member>>& read) {
  if (written.size() != read.size()) return false;
  for (size_t r = 0; r < written.size(); ++r) {
    if (written[r].size() != read[r].size()) return false;
    for (size_t m = 0; m < written[r].size(); ++m) {
      const Member& a = written[r][m];
      const Member& b = read[r][m];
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

  const Rows whole = Read(input.text);
  if (whole.good) {
    const Rows again = Read(Write(whole.rows));
    FUZZ_REQUIRE(again.good);
    FUZZ_REQUIRE(SameValues(whole.rows, again.rows));
  }

  // Any texts as names and values; each name made unique by its place.
  if (!quorbis::FindInvalidUtf8(input.text)) {
    std::vector<std::vector<Member>> rows;
    for (const std::string& row : fuzz::Cut(input.text, '\x1E')) {
      rows.emplace_back();
      for (const std::string& member : fuzz::Cut(row, '\x1F')) {
        const size_t mark = member.find('\x1D');
        Member written;
        written.name = std::to_string(rows.back().size()) + ":" + member.substr(0, mark);
        written.value = mark == std::string::npos ? "" : member.substr(mark + 1);
        rows.back().push_back(std::move(written));
      }
    }
    const Rows read = Read(Write(rows));
    FUZZ_REQUIRE(read.good);
    FUZZ_REQUIRE(SameValues(rows, read.rows));
  }
  return 0;
}
