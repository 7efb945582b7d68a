// The CSV reader and writer. Input: the piece size, the limits, the text (see
// reader_checks.h). The reader never crashes; reading in pieces gives what
// reading at once gives; every position it reports is where that byte stands;
// what it reads, written and read again, is the same; and any values (the
// text cut at 0x1E into rows, at 0x1F into fields) written and read are the
// same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "reader_checks.h"
#include "support/utf8.h"
#include "tools/formats/csv_reader.h"
#include "tools/formats/csv_writer.h"

namespace {

using quorbis::CsvReader;
using quorbis::CsvRecord;

struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> records;
  std::string trace;  // every value and position, and the error, as text
  bool good = false;
};

// With `take`, a line taker takes every line it is offered that has the
// header's width, as the fields it splits into at its commas: the table
// must be what the records make of the same lines.
Table Read(std::string_view text, size_t piece, const quorbis::RowLimits& limits,
           bool take = false) {
  CsvReader reader(limits);
  Table table;
  int64_t number = 0;
  uint64_t lastOffset = 0;
  if (take) {
    reader.SetLineTaker([&](std::string_view line, const quorbis::TextPosition& at) {
      const std::vector<std::string> values = fuzz::Cut(line, ',');
      if (values.size() != reader.header().fields.size()) return false;
      ++number;
      quorbis::TextPosition position = at;
      for (const std::string& value : values) {
        FUZZ_REQUIRE(position.offset >= lastOffset);
        fuzz::RequireInside(text, position);
        fuzz::Describe(table.trace, position);
        table.trace += value + '\x1F';
        lastOffset = position.offset;
        position.offset += value.size() + 1;
        position.column += static_cast<int64_t>(value.size()) + 1;
      }
      table.records.push_back(values);
      return true;
    });
  }
  const auto onRecord = [&](const CsvRecord& record) {
    FUZZ_REQUIRE(record.number == ++number);
    FUZZ_REQUIRE(record.fields.size() == reader.header().fields.size());
    FUZZ_REQUIRE(record.position == record.fields.front().position);
    FUZZ_REQUIRE(record.position.offset > lastOffset || number == 1);
    std::vector<std::string> values;
    for (const auto& field : record.fields) {
      fuzz::RequireInside(text, field.position);
      fuzz::Describe(table.trace, field.position);
      table.trace += std::string(field.value) + '\x1F';
      values.emplace_back(field.value);
      FUZZ_REQUIRE(field.position.offset >= lastOffset);
      lastOffset = field.position.offset;
    }
    table.records.push_back(std::move(values));
  };
  const quorbis::Result<void> read = fuzz::ReadInPieces(reader, text, piece, onRecord);
  table.good = read.ok();
  if (!read) {
    fuzz::RequireFaultInside(text, read.error().what);
    table.trace += read.error().what;
  }
  for (const auto& field : reader.header().fields) {
    fuzz::RequireInside(text, field.position);
    table.header.emplace_back(field.value);
  }
  return table;
}

std::string Write(const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& records) {
  std::string out;
  quorbis::CsvWriter writer(out);
  for (const auto& value : header) writer.Field(value);
  writer.EndRecord();
  for (const auto& record : records) {
    for (const auto& value : record) writer.Field(value);
    writer.EndRecord();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ReaderInput input = fuzz::SplitInput(data, size);

  const Table whole = Read(input.text, input.text.size() + 1, input.limits);
  const Table pieces = Read(input.text, input.piece, input.limits);
  FUZZ_REQUIRE(whole.trace == pieces.trace);
  FUZZ_REQUIRE(whole.good == pieces.good);
  const Table taken = Read(input.text, input.piece, input.limits, true);
  FUZZ_REQUIRE(whole.trace == taken.trace);
  FUZZ_REQUIRE(whole.records == taken.records);

  if (whole.good) {
    const Table again = Read(Write(whole.header, whole.records), 7, input.limits);
    FUZZ_REQUIRE(again.good);
    FUZZ_REQUIRE(again.header == whole.header && again.records == whole.records);
  }

  // Any values: rows at 0x1E, fields at 0x1F, under a header c1, c2, ...
  if (!quorbis::FindInvalidUtf8(input.text)) {
    std::vector<std::vector<std::string>> rows;
    size_t width = 1;
    for (const std::string& row : fuzz::Cut(input.text, '\x1E')) {
      rows.push_back(fuzz::Cut(row, '\x1F'));
      width = std::max(width, rows.back().size());
    }
    // Rows padded to the widest: keep the table to the input's order of size.
    if (width > quorbis::RowLimits{}.maxValues ||
        rows.size() * width > 4 * input.text.size() + 64) {
      return 0;
    }
    for (auto& row : rows) row.resize(width);
    std::vector<std::string> header;
    for (size_t i = 1; i <= width; ++i) header.push_back("c" + std::to_string(i));
    const Table read = Read(Write(header, rows), input.piece, {});
    FUZZ_REQUIRE(read.good);
    FUZZ_REQUIRE(read.header == header && read.records == rows);
  }
  return 0;
}
