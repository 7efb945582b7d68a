/*
 * Appends CSV fields and record ends to the caller's text, and quotes fields either while copying
 * them or within the buffer they already stand in.
 */
#include "tools/formats/csv_writer.h"

namespace quorbis {

void CsvWriter::Field(std::string_view value) {
  if (fields_++ > 0) out_ += ',';
  lastEmpty_ = value.empty();
  if (!CsvNeedsQuotes(value)) {
    out_ += value;
    return;
  }
  AppendQuoted(value);
}

void CsvWriter::AppendQuoted(std::string_view value) {
  out_ += '"';
  for (const char c : value) {
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
}

char* QuoteInPlace(char* start, char* end) {
  size_t quotes = 0;
  for (const char* c = start; c != end; ++c) quotes += *c == '"';
  // From the back, so that no byte is overwritten before it is moved.
  char* const quotedEnd = end + quotes + 2;
  // For a"b one quote is counted, so the end moves from 3 to 3 + 1 + 2 = 6 and the bytes become
  // "a""b".
  char* to = quotedEnd;
  *--to = '"';
  for (const char* from = end; from != start;) {
    *--to = *--from;
    if (*from == '"') *--to = '"';
  }
  *--to = '"';
  return quotedEnd;
}

void CsvWriter::EndRecord() {
  if (fields_ == 0 || (fields_ == 1 && lastEmpty_)) out_ += "\"\"";
  out_ += "\r\n";
  fields_ = 0;
}

}  // namespace quorbis
