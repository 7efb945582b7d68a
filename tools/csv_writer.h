// CSV as RFC 4180 writes it: fields separated by commas, records ended by
// CR LF, a field in double quotes (its quotes doubled) where it must be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbis {

// Whether a field is written in quotes: it holds a comma, a double quote, a CR
// or an LF, it begins or ends with a blank or a tab (which some spreadsheets
// and readers would otherwise trim away), or it begins with U+FEFF (which
// first in a file is taken for a byte order mark).
bool CsvNeedsQuotes(std::string_view field);

// Appends records to a text that the caller sends on when it likes. Fields
// are UTF-8 (or any bytes: they are written as they are).
class CsvWriter {
 public:
  explicit CsvWriter(std::string& out) : out_(out) {}

  void Field(std::string_view value);  // the next field of the current record
  // The next field as `produce(std::string& out)` appends it straight to
  // the text, put in quotes afterwards where it must be: no copy of each
  // value on the way, for a writer of millions of fields.
  template <typename Produce>
  void FieldFrom(Produce&& produce) {
    if (fields_++ > 0) out_ += ',';
    const size_t start = out_.size();
    produce(out_);
    const std::string_view value(out_.data() + start, out_.size() - start);
    lastEmpty_ = value.empty();
    if (CsvNeedsQuotes(value)) QuoteFrom(start);
  }
  // Ends the record. A record that is one empty field (or none) is written as
  // "" so that its line is not blank, which readers skip.
  void EndRecord();

 private:
  void AppendQuoted(std::string_view value);
  void QuoteFrom(size_t start);  // the text from `start` on, quoted in place

  std::string& out_;
  size_t fields_ = 0;  // in the current record
  bool lastEmpty_ = false;
};

}  // namespace quorbis
