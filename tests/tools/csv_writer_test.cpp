/*
 * Checks the CSV writer from three sides: the exact text of a record, quoting done in place in a
 * buffer, and a round trip through the CSV reader. RecordBuilder makes the single records that the
 * first two tests compare byte for byte. The last test writes several records through one writer
 * and reads them back in pieces, so writer and reader must agree on the quoting.
 */
#include "tools/formats/csv_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_whole.h"

namespace quorbis {
namespace {

std::string RecordBuilder(const std::vector<std::string_view>& fields) {
  std::string out;
  CsvWriter writer(out);
  for (const std::string_view field : fields) writer.Field(field);
  writer.EndRecord();
  return out;
}

TEST(CsvWriter, QuotesOnlyWhereAReaderCouldMisread) {
  // Quotes come with a comma, a quote, CR or LF, a space at either end, a leading tab and a
  // leading byte order mark. The 8 characters of say "hi" become 12: two quotes doubled, two
  // around.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Pascal Corner", "Pascal Corner"},
      {"C:\\ORV\\MSGS", "C:\\ORV\\MSGS"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"-12", "-12"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\nonly", "\"lf\nonly\""},
      {"cr\ronly", "\"cr\ronly\""},
      {" leading", "\" leading\""},
      {"trailing ", "\"trailing \""},
      {"\ttab", "\"\ttab\""},
      {"\xEF\xBB\xBFmark", "\"\xEF\xBB\xBFmark\""},
      {"no\xEF\xBB\xBFmark", "no\xEF\xBB\xBFmark"},
  };
  for (const auto& [value, written] : cases) {
    EXPECT_EQ(RecordBuilder({"1", value}), "1," + std::string(written) + "\r\n") << value;
    // Quoted in place, within its room, the same; nothing after the room is touched.
    std::string room(CsvQuotedRoom(value.size()) + 8, '#');
    value.copy(room.data(), value.size());
    // The returned pointer is the new end of the field; no NUL marks it.
    char* end = QuoteCsvFieldInPlace(room.data(), room.data() + value.size());
    EXPECT_EQ(std::string(room.data(), end), written) << value;
    EXPECT_EQ(room.substr(room.size() - 8), "########") << value;
  }
  // A field of nothing but quotes takes all of its room.
  std::string quotes(CsvQuotedRoom(3), '"');
  // Three quotes double to six, and the two around them make eight.
  EXPECT_EQ(std::string(quotes.data(), QuoteCsvFieldInPlace(quotes.data(), quotes.data() + 3)),
            "\"\"\"\"\"\"\"\"");
}

TEST(CsvWriter, ARecordOfOneEmptyFieldIsNotABlankLine) {
  // Written bare, this record would be a line end alone. With two fields the comma already shows
  // that there is a record.
  EXPECT_EQ(RecordBuilder({""}), "\"\"\r\n");
  EXPECT_EQ(RecordBuilder({}), "\"\"\r\n");
  EXPECT_EQ(RecordBuilder({"", ""}), ",\r\n");
  EXPECT_EQ(RecordBuilder({"a", ""}), "a,\r\n");
}

TEST(CsvWriter, WhatItWritesReadsBackTheSame) {
  // The value with a NUL gives its length, 10, as a plain literal would stop at the NUL.
  const testing::Rows rows = {
      {"\xEF\xBB\xBFNumber", "ForumName", "Tricky"},  // not a byte order mark
      {"1", "", "\"quoted\", with a comma"},
      {"2", " padded ", "line\r\nbreak and lone \r and \n"},
      {"3", "caf\xC3\xA9 \xE2\x94\x80", std::string("nul\0inside", 10)},
  };
  std::string out;
  CsvWriter writer(out);
  for (const auto& row : rows) {
    for (const std::string& value : row) writer.Field(value);
    writer.EndRecord();
  }
  // And a record of one empty field under a one-column header.
  std::string single;
  CsvWriter one(single);
  one.Field("Number");
  one.EndRecord();
  one.Field("");
  one.EndRecord();

  // A cut between pieces can fall inside a quoted value or a CR LF pair, and must not change what
  // is read.
  for (const size_t piece : testing::PieceSizes) {
    const auto read = testing::ReadCsvText(out, piece);
    ASSERT_FALSE(read.error) << read.error->Describe();
    EXPECT_EQ(read.header, rows[0]);
    EXPECT_EQ(read.records, testing::Rows(rows.begin() + 1, rows.end()));
    const auto readSingle = testing::ReadCsvText(single, piece);
    EXPECT_EQ(readSingle.records, testing::Rows{{""}});
  }
}

}  // namespace
}  // namespace quorbis
