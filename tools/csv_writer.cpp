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
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void CsvWriter::Field(std::string_view value) {
  if (fields_++ > 0) out_ += ',';
  lastEmpty_ = value.empty();
  if (!CsvNeedsQuotes(value)) {
    out_ += value;
    return;
  }
  out_ += '"';
  for (const char c : value) {
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
}

void CsvWriter::EndRecord() {
  if (fields_ == 0 || (fields_ == 1 && lastEmpty_)) out_ += "\"\"";
  out_ += "\r\n";
  fields_ = 0;
}

}  // namespace quorbis
