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
  // Ends the record. A record that is one empty field (or none) is written as
  // "" so that its line is not blank, which readers skip.
  void EndRecord();

 private:
  std::string& out_;
  size_t fields_ = 0;  // in the current record
  bool lastEmpty_ = false;
};

}  // namespace quorbis
