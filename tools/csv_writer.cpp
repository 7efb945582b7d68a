#include "tools/csv_writer.h"

namespace quorbis {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool CsvNeedsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (IsBlank(field.front()) || IsBlank(field.back())) return true;
  // U+FEFF first in a file would be read as a byte order mark and dropped.
  if (field.starts_with("\xEF\xBB\xBF")) return true;
  // One pass, as an export writes millions of fields.
  for (const char c : field) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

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

void CsvWriter::QuoteFrom(size_t start) {
  const std::string value = out_.substr(start);
  out_.resize(start);
  AppendQuoted(value);
}

void CsvWriter::EndRecord() {
  if (fields_ == 0 || (fields_ == 1 && lastEmpty_)) out_ += "\"\"";
  out_ += "\r\n";
  fields_ = 0;
}

}  // namespace quorbis
