/*
 * Checks the CSV reader on its records, on the places it gives for fields and faults, and on its
 * limits. ReadCsvText or FeedAll hands a text to a CsvReader in pieces of a given size, with 0 for
 * the text in one piece, and collects the records up to the end or the first fault. Many texts are
 * read at several piece sizes, because the result must not depend on where the input happens to be
 * cut. The last test compares reading at once with reading byte by byte on random texts.
 */
#include "tools/formats/csv_reader.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

#include "read_whole.h"

namespace quorbis {
namespace {

using testing::PieceSizes;
using testing::ReadCsvText;
using testing::Rows;

// The name appears in failure messages only. The text is a view, so a case with a NUL inside has
// to give its length.
struct GoodCase {
  std::string_view name;
  std::string_view text;
  std::vector<std::string> header;
  Rows records;
};

TEST(CsvReader, ReadsRecordsInPiecesOfAnySize) {
  // The byte order mark is EF BB BF. U+FF01 (EF BC 81) shares its first byte and U+FEFE (EF BB BE)
  // its first two, so a reader fed one byte at a time has to hold these back and then pass them on
  // as data. A blank line is no record, but a line with just "" is one, with a single empty field.
  // In the NUL case the length is 10: three bytes for the character, two line ends of two, and x,
  // NUL, y.
  const GoodCase cases[] = {
      {"crlf", "a,b\r\n1,2\r\n3,4\r\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
      {"no last line end", "a,b\r\n1,2", {"a", "b"}, {{"1", "2"}}},
      {"lf only", "a,b\n1,2\n", {"a", "b"}, {{"1", "2"}}},
      {"line ends inside quotes are data",
       "a,b\r\n\"x\r\ny\nz\r\",2\r\n",
       {"a", "b"},
       {{"x\r\ny\nz\r", "2"}}},
      {"doubled quotes",
       "a\r\n\"he said \"\"hi\"\"\"\r\n\"\"\"\"\r\n",
       {"a"},
       {{"he said \"hi\""}, {"\""}}},
      {"commas inside quotes", "a,b\r\n\"1,2\",3\r\n", {"a", "b"}, {{"1,2", "3"}}},
      {"empty fields",
       "a,b,c\r\n,,\r\n\"\",,\"\"\r\n",
       {"a", "b", "c"},
       {{"", "", ""}, {"", "", ""}}},
      {"one empty quoted field", "a\r\n\"\"\r\n", {"a"}, {{""}}},
      {"a trailing comma is an empty field", "a,b\r\n1,", {"a", "b"}, {{"1", ""}}},
      {"blank lines are no records", "\r\n\na,b\r\n\r\n1,2\n\n\r\n", {"a", "b"}, {{"1", "2"}}},
      {"header only", "Number,ForumName\r\n", {"Number", "ForumName"}, {}},
      {"header only, no line end", "Number", {"Number"}, {}},
      {"a byte order mark is dropped", "\xEF\xBB\xBFNumber\r\n1\r\n", {"Number"}, {{"1"}}},
      {"U+FF01 begins as a mark does", "\xEF\xBC\x81,b\r\n", {"\xEF\xBC\x81", "b"}, {}},
      {"U+FEFE begins as a mark does", "\xEF\xBB\xBE,b\r\n", {"\xEF\xBB\xBE", "b"}, {}},
      {"a mark after the start is data", "a\r\n\xEF\xBB\xBFx\r\n", {"a"}, {{"\xEF\xBB\xBFx"}}},
      {"blanks are kept", "a, b \r\n 1 ,\t\r\n", {"a", " b "}, {{" 1 ", "\t"}}},
      {"UTF-8 and NUL pass",
       std::string_view("\xE5\x90\x8D\r\nx\0y\r\n", 10),
       {"\xE5\x90\x8D"},
       {{std::string("x\0y", 3)}}},
  };
  for (const GoodCase& c : cases) {
    for (const size_t piece : PieceSizes) {
      const auto read = ReadCsvText(c.text, piece);
      // A failure has to end the test here, as the records of a faulty text say nothing; the error
      // is looked into only when there is one.
      ASSERT_FALSE(read.error) << c.name << " in pieces of " << piece << ": "
                               << read.error->Describe();
      EXPECT_EQ(read.header, c.header) << c.name;
      EXPECT_EQ(read.records, c.records) << c.name << " in pieces of " << piece;
    }
  }
}

// Lines and columns count from 1, and the message is compared without the place in front of it.
struct BadCase {
  std::string_view text;
  int64_t line, column;
  std::string_view message;
};

// What spreadsheets write: a last column whose header and cells are empty
// is left out, and a file may be separated by semicolons.
TEST(CsvReader, LeavesOutALastColumnWithoutANameAndTakesASemicolonSeparator) {
  for (const size_t piece : PieceSizes) {
    // The last cell of the second row holds a blank and still counts as empty.
    auto read = ReadCsvText("a,b,\r\n1,2,\r\n3,4, \r\n", piece);
    ASSERT_FALSE(read.error) << read.error->Describe();
    EXPECT_EQ(read.header, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(read.records, (Rows{{"1", "2"}, {"3", "4"}}));
    // A value under the nameless column is refused instead of dropped. In "1,2,x" the x stands at
    // column 5.
    read = ReadCsvText("a,b,\r\n1,2,x\r\n", piece);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->message,
              "this row has a value in the last column, which the header leaves without a name");
    EXPECT_EQ(read.error->position.column, 5);
    read = ReadCsvText("a, \r\n1,2\r\n", piece);  // a blank name is a name
    ASSERT_FALSE(read.error) << read.error->Describe();
    EXPECT_EQ(read.header, (std::vector<std::string>{"a", " "}));
    // The nameless column still counts towards the width: a row has to have its third, empty
    // field, so two fields are one short.
    read = ReadCsvText("a,b,\r\n1,2\r\n", piece);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->message, "this row has 2 fields, but the header has 3");

    // With a semicolon as separator the comma is plain data: 3,4 is one field, and "1;2" needs its
    // quotes.
    CsvReader reader({}, ';');
    Rows records;
    const Result<void> fed = testing::FeedAll(
        reader, "a;b\r\n\"1;2\";3,4\r\n5;6\r\n", piece, [&](const CsvRecord& record) {
          records.push_back(
              {std::string(record.fields[0].value), std::string(record.fields[1].value)});
        });
    ASSERT_TRUE(fed) << fed.error().what;
    EXPECT_EQ(records, (Rows{{"1;2", "3,4"}, {"5", "6"}}));
  }
}

TEST(CsvReader, NamesTheLineAndColumnOfEveryFault) {
  // The place is that of the character at fault: the stray quote in ab"c is column 3, the c after
  // "ab" column 5. An unclosed field is reported where it opens, not where the text ends, and a
  // row that is too short just past its last character. A broken UTF-8 sequence is blamed on its
  // first byte, even if the text ends inside it.
  const BadCase cases[] = {
      {"a,b\r\n1,\"open\r\nmore", 2, 3,
       "the quoted field that begins here is never closed; a closing quote is missing"},
      {"a\r\nab\"c\r\n", 2, 3,
       "a double quote inside a field that does not begin with one; put the whole field in "
       "quotes and write this quote twice"},
      {"a\r\n\"ab\"c\r\n", 2, 5,
       "only a comma or the line's end may follow the quote that closes a field; a quote "
       "inside a quoted field is written twice"},
      {"a,b\r\n1,2,3\r\n", 2, 5, "this row has more fields than the header's 2 columns"},
      {"a,b\r\n1,2,\r\n", 2, 5, "this row has more fields than the header's 2 columns"},
      {"a,b,c\r\n1\r\n", 2, 2, "this row has 1 field, but the header has 3"},
      {"a,b,c\r\n1,2", 2, 4, "this row has 2 fields, but the header has 3"},
      {"a\rb\r\n", 1, 2, "a carriage return outside quotes must be followed by a line feed"},
      {"a\r\n1\r", 2, 2, "a carriage return outside quotes must be followed by a line feed"},
      {"", 1, 1, "the file is empty; its first line must name the columns"},
      {"\xEF\xBB\xBF", 1, 1, "the file is empty; its first line must name the columns"},
      {"\r\n\n", 3, 1, "the file is empty; its first line must name the columns"},
      {"a,,b\r\n", 1, 3, "a column of the header has no name"},
      {"\"\"\r\n1\r\n", 1, 1, "a column of the header has no name"},
      {"a,b,a\r\n", 1, 5, "the header names the column \"a\" twice"},
      {"a\r\n\xFF\r\n", 2, 1, "byte 0xFF is not UTF-8 text; the file must be saved as UTF-8"},
      {"a\r\nn\xC3\xA9\xE2(\r\n", 2, 3,
       "byte 0xE2 is not UTF-8 text; the file must be saved as UTF-8"},
      {"a\r\n\xE2\x82", 2, 1, "byte 0xE2 is not UTF-8 text; the file must be saved as UTF-8"},
      {"\xEF\xBB", 1, 1, "byte 0xEF is not UTF-8 text; the file must be saved as UTF-8"},
      // Columns count characters; a quoted field's line ends count as lines.
      {"\xC3\xA9,\xC3\xBC,\"x\r\n", 1, 5,
       "the quoted field that begins here is never closed; a closing quote is missing"},
      {"a,b\r\n\"x\r\ny\",2,3\r\n", 3, 6, "this row has more fields than the header's 2 columns"},
  };
  for (const BadCase& c : cases) {
    for (const size_t piece : PieceSizes) {
      const auto read = ReadCsvText(c.text, piece);
      // The checks below look into the error, so the test stops here if there is none.
      ASSERT_TRUE(read.error) << ::testing::PrintToString(std::string(c.text));
      EXPECT_EQ(read.error->message, c.message) << ::testing::PrintToString(std::string(c.text));
      EXPECT_EQ(read.error->position.line, c.line) << read.error->Describe();
      EXPECT_EQ(read.error->position.column, c.column) << read.error->Describe();
    }
  }
}

TEST(CsvReader, EveryFieldKnowsWhereItBegins) {
  const auto read = ReadCsvText("\xEF\xBB\xBFn,m\r\n\"x\r\ny\",2\r\n\r\n3,\xC3\xA9");
  ASSERT_FALSE(read.error);
  ASSERT_EQ(read.full.size(), 2u);
  const CsvRecord& first = read.full[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.position, (TextPosition{8, 2, 1}));
  EXPECT_EQ(first.fields[1].position, (TextPosition{15, 3, 4}));
  const CsvRecord& second = read.full[1];
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.position, (TextPosition{20, 5, 1}));
  // Offsets count bytes and columns count characters; the mark at the start counts in the offsets.
  EXPECT_EQ(second.fields[1].position, (TextPosition{22, 5, 3}));
  // The offset is left out of the text a user sees.
  EXPECT_EQ(InputError({{22, 5, 3}, "bad"}).Describe(), "line 5, column 3: bad");
}

// A line taker is offered the lines it could take as they are, whole in
// the piece read; whichever reads a line, each record keeps its number and
// place, and the record after a taken line is read as if it had been read.
TEST(CsvReader, ALineTakerIsOfferedOnlyLinesReadAsTheyAre) {
  const std::string_view text =
      "a,b\r\ntake,1\r\ntake,\"q\"\r\ntake,\xC3\xA9\ntake,1\nkeep,2\ntake,3";
  // What must be read whoever reads the lines: the taker and the reader write the same form, so a
  // record lost, read twice or out of order shows up.
  const std::vector<std::string> all = {"1:take|1", "2:take|q", "3:take|\xC3\xA9",
                                        "4:take|1", "5:keep|2", "6:take|3"};
  for (const size_t piece : PieceSizes) {
    CsvReader reader;
    std::vector<std::string> offered;
    std::vector<std::string> read;  // by either, as "number:value|value"
    int64_t taken = 0;
    reader.SetLineTaker([&](std::string_view line, const TextPosition& at) {
      offered.emplace_back(line);
      // Refusing a line gives it back to the reader, which must then hand it on as an ordinary
      // record.
      if (!line.starts_with("take")) return false;
      EXPECT_EQ(at.column, 1);
      read.push_back(std::to_string(at.line - 1) + ":" + std::string(line).replace(4, 1, "|"));
      ++taken;
      return true;
    });
    const Result<void> fed = testing::FeedAll(reader, text, piece, [&](const CsvRecord& record) {
      // Holds after taken lines too, so the reader has to count both the lines and the records it
      // did not read itself.
      EXPECT_EQ(record.position.line, record.number + 1);
      read.push_back(std::to_string(record.number) + ":" + std::string(record.fields[0].value) +
                     "|" + std::string(record.fields[1].value));
    });
    ASSERT_TRUE(fed) << fed.error().what;
    EXPECT_EQ(read, all) << "in pieces of " << piece;
    // With the text in one piece the offers are known: not the header, nor the line with quotes,
    // nor the one with a character beyond ASCII, nor the last one, which has no line end. In
    // smaller pieces a cut may fall inside a line, so there just the result is compared.
    if (piece == 0) {
      EXPECT_EQ(offered, (std::vector<std::string>{"take,1", "take,1", "keep,2"}));
      EXPECT_EQ(taken, 2);
    }
  }
  // Under a header with an empty last column a row has one field more.
  CsvReader reader;
  // This taker would accept whatever it is offered, so a row that is too short would pass unseen
  // if it were offered. The fault shows that the width is still checked.
  reader.SetLineTaker([](std::string_view, const TextPosition&) { return true; });
  const Result<void> fed = testing::FeedAll(reader, "a,b,\r\n1,2\r\n", 0, [](const CsvRecord&) {});
  ASSERT_FALSE(fed);
  EXPECT_EQ(fed.error().what, "line 2, column 4: this row has 2 fields, but the header has 3");
}

TEST(CsvReader, HandsOnEachRecordAsSoonAsItsLineEnds) {
  CsvReader reader;
  std::vector<std::string> seen;
  const auto onRecord = [&](const CsvRecord& record) { seen.emplace_back(record.fields[0].value); };
  // The text stops inside the second row. Record 1 is handed on at once, while the 2 has to wait,
  // since more of its field may follow.
  ASSERT_TRUE(reader.Feed("Number\r\n1\r\n2", onRecord));
  EXPECT_EQ(seen, std::vector<std::string>{"1"});
  EXPECT_EQ(reader.header().fields[0].value, "Number");
  // The end of the input closes the last row, which has no line end of its own.
  ASSERT_TRUE(reader.Finish(onRecord));
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
}

TEST(CsvReader, ReadsNothingMoreAfterAFault) {
  CsvReader reader;
  int records = 0;
  const auto onRecord = [&](const CsvRecord&) { ++records; };
  EXPECT_FALSE(reader.Feed("a\r\n1\r\n1,2\r\n", onRecord));
  // This row would be fine by itself, but no more records may come out after a fault.
  EXPECT_FALSE(reader.Feed("3\r\n", onRecord));
  const Result<void> finished = reader.Finish(onRecord);
  ASSERT_FALSE(finished);
  EXPECT_EQ(records, 1);
  // Finish gives the first fault again, with its place, so a caller that looks at its result alone
  // still learns of it.
  EXPECT_EQ(testing::FaultOf(finished)->position.line, 3);
}

TEST(CsvReader, AMegabyteFieldIsReadWholeAndTheRowLimitHolds) {
  // The field holds this twice with a line end between, 2097154 bytes in all, so in pieces of 4096
  // it runs over more than 500 of them. The default limits must let it through.
  const std::string big(size_t{1} << 20, 'x');
  const std::string text = "Number,ForumName\r\n1,\"" + big + "\r\n" + big + "\"\r\n2,b\r\n";
  const auto read = ReadCsvText(text, 4096);
  ASSERT_FALSE(read.error) << read.error->Describe();
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0][1], big + "\r\n" + big);

  // At most 8 bytes of values and 3 fields in a row.
  const RowLimits small{8, 3};
  // Exactly 8 bytes pass; the limit is crossed by the ninth, and the line end does not count.
  EXPECT_FALSE(ReadCsvText("a\r\n12345678\r\n", 0, small).error);
  // Separators do not count either: 1234,5678 has 8 bytes of values and passes. In 12345,6789 the
  // ninth is the 9, at column 10.
  const auto longRow = ReadCsvText("a,b\r\n1234,5678\r\n12345,6789\r\n", 0, small);
  ASSERT_TRUE(longRow.error);
  EXPECT_EQ(longRow.error->message, "this row is longer than 8 bytes");
  EXPECT_EQ(longRow.error->position.line, 3);
  EXPECT_EQ(longRow.error->position.column, 10);
  // Crossed inside a character: the fault stands where the character does.
  const auto inside = ReadCsvText("a\r\n\xC3\xA9\xC3\xA9\r\n", 0, RowLimits{3, 3});
  ASSERT_TRUE(inside.error);
  // Each character here takes two bytes. The fourth byte crosses the limit of 3 and belongs to the
  // second character, hence column 2.
  EXPECT_EQ(inside.error->position.line, 2);
  EXPECT_EQ(inside.error->position.column, 2);
  // The limit on fields holds for the header too; the fourth field, d, begins at column 7.
  const auto wideHeader = ReadCsvText("a,b,c,d\r\n", 0, small);
  ASSERT_TRUE(wideHeader.error);
  EXPECT_EQ(wideHeader.error->message, "this row has more than 3 fields");
  EXPECT_EQ(wideHeader.error->position.column, 7);
}

// Everything a record and its fields say, and the fault, as one text.
std::string Described(const testing::CsvResult& read) {
  std::string text;
  // Writes offset, line and column, so that two readings that agree on the values but not on a
  // place still differ.
  const auto at = [&](const TextPosition& p) {
    text += "@" + std::to_string(p.offset) + ":" + std::to_string(p.line) + ":" +
            std::to_string(p.column) + " ";
  };
  for (const CsvRecord& record : read.full) {
    at(record.position);
    for (const CsvField& field : record.fields) {
      at(field.position);
      text += std::string(field.value) + "|";
    }
    text += "\n";
  }
  // The fault comes after the records read before it, so those are compared as well.
  if (read.error) {
    at(read.error->position);
    text += read.error->message;
  }
  return text;
}

// Whole lines and fields are taken at once where they are plain; read byte
// by byte, where nothing is, every text must read the same: each record,
// each field's value and place, and the first fault and its place. Texts of
// lines from pieces a reader must look at closely: quotes, commas, CRs
// without LFs, blank lines, UTF-8 and bytes that are not, rows short or
// long, under limits small enough to be met.
TEST(CsvReader, WhatIsTakenAtOnceReadsAsItDoesByteByByte) {
  // The comma stands here three times to be drawn more often. E2 94 followed by 80 makes one whole
  // character, but either alone is a fault, so both valid and broken sequences arise, some of them
  // across a cut.
  const std::string_view pieces[] = {"a",
                                     "bc",
                                     "Forum 1",
                                     ",",
                                     ",",
                                     ",",
                                     "\"",
                                     "\"\"",
                                     "\r\n",
                                     "\n",
                                     "\r",
                                     " ",
                                     "\xC3\xA9",
                                     "\xE2\x94",
                                     "\x80",
                                     "\xFF",
                                     "\t",
                                     "12345678901234567890",
                                     "a long field of plain text, forty bytes"};
  // The fixed seed gives the same 3000 texts in each run.
  std::mt19937 random(15);
  for (int n = 0; n < 3000; ++n) {
    std::string text = "Number,Name,Other\r\n";
    const int lines = 1 + static_cast<int>(random() % 6);
    for (int line = 0; line < lines; ++line) {
      // Mostly plain rows of the header's width, now and then something else.
      if (random() % 3 != 0) {
        // A plain start such as "0,x42," fills two of the three columns. The pieces added below
        // become the third field, or leave it empty, or spoil the row.
        text += std::to_string(line) + ",x" + std::to_string(random() % 100) + ",";
      }
      const int extra = static_cast<int>(random() % 8);
      for (int i = 0; i < extra; ++i) text += pieces[random() % std::size(pieces)];
      text += random() % 5 == 0 ? "\n" : "\r\n";
    }
    // About one text in three is read under tight limits of 1 to 24 bytes and 1 to 5 fields. The
    // header alone has 15 bytes of values in 3 fields, so some of these fail in the header and
    // others in a later row.
    const RowLimits limits =
        random() % 3 == 0 ? RowLimits{1 + random() % 24, 1 + random() % 5} : RowLimits{};
    // Read in one piece, where whole lines and fields can be taken at once; the reading in pieces
    // of one byte is the measure.
    const std::string whole = Described(ReadCsvText(text, 0, limits));
    // Stops at the first text that reads differently and prints it with its control bytes escaped,
    // so it can be copied into a case of its own.
    ASSERT_EQ(Described(ReadCsvText(text, 1, limits)), whole) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace quorbis
