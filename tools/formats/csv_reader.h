// A streaming CSV reader (RFC 4180): the file is taken in pieces of any size
// and each record is handed on as soon as it is complete, so a file of any
// length is read in one pass holding one record.
//
// The first record is the header and names the columns; every later record
// has as many fields as the header. Lines end in CR LF or LF; inside quotes
// both are data. A line with nothing on it is no record. A last column
// whose name in the header is empty and whose cells are empty or blank, as
// spreadsheets add, is left out (a blank name is a name). A UTF-8 byte
// order mark at the start is dropped; any byte that is not UTF-8 is a fault.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "tools/formats/text_input.h"

namespace quorbis {

// A field's value is valid while the record is handed on: it lies in the
// piece read where the field is plain and whole in it, else in the reader.
struct CsvField {
  std::string_view value;
  TextPosition position;  // of its first character (the opening quote, if quoted)
};

struct CsvRecord {
  std::vector<CsvField> fields;
  TextPosition position;  // where the record begins
  int64_t number = 0;     // 1 for the first record after the header
};

class CsvReader {
 public:
  using RecordHandler = std::function<void(const CsvRecord&)>;

  explicit CsvReader(RowLimits limits = {}, char separator = ',');

  // Asked first, with each line after the header that holds only ASCII
  // bytes, no quote and no CR but the one before its LF (which `line` holds
  // neither of): true when it takes the line whole as the record it is, which
  // it may only where the line holds as many fields as the header. The line
  // is then no record handed on, and the reading goes on after it.
  using LineTaker = std::function<bool(std::string_view line, const TextPosition& at)>;
  void SetLineTaker(LineTaker taker) { lineTaker_ = std::move(taker); }

  // Reads the next piece; each record it completes goes to `onRecord`. Fails
  // once the file is found bad, saying where and why, and then nothing
  // further is read or handed on.
  Result<void> Feed(std::string_view chunk, const RecordHandler& onRecord);
  // The end of the file; a last record without a line end counts. Fails when
  // the file is bad, including a file without a header.
  Result<void> Finish(const RecordHandler& onRecord);

  // The header once its line is read (no fields before).
  const CsvRecord& header() const { return header_; }

 private:
  enum class State { RecordStart, FieldStart, Unquoted, Quoted, QuoteInQuoted, CarriageReturn };

  bool Step(char byte, const TextPosition& at, const RecordHandler& onRecord);
  bool BeginField(const TextPosition& at);
  bool Append(char byte, const TextPosition& at);
  size_t TakePlain(std::string_view ahead, const TextPosition& at);
  size_t TakePlainLine(std::string_view ahead, const TextPosition& at);
  size_t TakePlainBytes(std::string_view ahead);
  CsvField& NextField(const TextPosition& at);
  std::string& CurrentText() { return texts_[fieldCount_ - 1]; }
  void KeepFields();
  bool End(const RecordHandler& onRecord);
  bool EndRecord(const TextPosition& at, const RecordHandler& onRecord);
  bool TakeHeader();
  size_t TakeWholeLine(std::string_view line, const TextPosition& at);
  // The fields a row has: the header's, and a last one without a name.
  size_t Columns() const { return header_.fields.size() + (unnamedLast_ ? 1 : 0); }

  LineTaker lineTaker_;
  RowLimits limits_;
  char separator_;            // between fields: a comma, or a semicolon as spreadsheets write
  bool unnamedLast_ = false;  // the header's last column has no name
  TextInput input_;
  State state_ = State::RecordStart;
  CsvRecord header_;
  CsvRecord record_;       // its fields are kept from record to record, the first
  size_t fieldCount_ = 0;  // of them the current record's
  // The text of each field of the current record that the reader holds
  // (owned_), kept from record to record so that it keeps its memory.
  std::vector<std::string> texts_;
  std::vector<char> owned_;
  std::vector<std::string> headerNames_;  // the header's fields' values
  unsigned char byteKinds_[256];          // of a plain line: Plain, Separator or Stop
  std::vector<size_t> fieldStarts_;       // of each field of a plain line
  size_t recordBytes_ = 0;
  bool recordOpen_ = false;      // a byte of the current record other than a line end was read
  TextPosition carriageReturn_;  // the CR awaiting its LF
};

}  // namespace quorbis
