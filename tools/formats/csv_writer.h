// CSV as RFC 4180 writes it: fields separated by commas, records ended by
// CR LF, a field in double quotes (its quotes doubled) where it must be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbis {

// Whether a field is written in quotes: it holds a comma, a double quote, a CR
// or an LF, it begins or ends with a blank or a tab (which some spreadsheets
// and readers would otherwise trim away), or it begins with U+FEFF (which
// first in a file is taken for a byte order mark).
// Inline, with a mask of the four bytes to look for (all below 64): an
// export asks this of millions of fields.
inline bool CsvNeedsQuotes(std::string_view field) {
  constexpr uint64_t QuotedBytes = 1ULL << ',' | 1ULL << '"' | 1ULL << '\r' | 1ULL << '\n';
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  if (field.empty()) return false;
  if (isBlank(field.front()) || isBlank(field.back())) return true;
  // U+FEFF first in a file would be read as a byte order mark and dropped.
  if (field.starts_with("\xEF\xBB\xBF")) return true;
  for (const char c : field) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 64 && (QuotedBytes >> code & 1) != 0) return true;
  }
  return false;
}

// The room a field of `bytes` bytes may take once quoted: every byte a
// doubled quote, and the two quotes around it.
constexpr size_t CsvQuotedRoom(size_t bytes) { return 2 * bytes + 2; }

// A field already written at [start, end), put in quotes in place (its
// quotes doubled): there is room for CsvQuotedRoom(end - start) bytes from
// `start`. Returns the field's end.
char* QuoteInPlace(char* start, char* end);

// The same where CsvNeedsQuotes says it must be, for a writer of millions
// of fields.
inline char* QuoteCsvFieldInPlace(char* start, char* end) {
  if (!CsvNeedsQuotes(std::string_view(start, static_cast<size_t>(end - start)))) return end;
  return QuoteInPlace(start, end);
}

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
  void AppendQuoted(std::string_view value);

  std::string& out_;
  size_t fields_ = 0;  // in the current record
  bool lastEmpty_ = false;
};

}  // namespace quorbis
