#include "tools/board_check.h"

#include <cstdio>
#include <unordered_map>

#include "record/char_class.h"
#include "record/encoding.h"
#include "record/field_views.h"
#include "record/write_rule.h"
#include "support/dos_names.h"
#include "tools/ascii_case.h"
#include "tools/change_lines.h"
#include "tools/message_text.h"

namespace quorbis {

namespace {

constexpr size_t WholeValue = 1000;

std::string Counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Range(const char* one, const char* many, int64_t first, int64_t last) {
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + " to " + std::to_string(last);
}

// The significant bytes of a text field with the trailing blanks and NULs
// removed: empty when the field is unset.
std::string_view SetText(const ForumField& field, std::string_view record) {
  std::string_view text = FieldBytes(field, record).substr(0, static_cast<size_t>(field.width));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// A stored byte as a message shows it: a printable ASCII character in
// quotes, anything else by its number.
std::string ShownByte(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  if (code > 0x20 && code < 0x7F) return '"' + std::string(1, byte) + '"';
  char number[16];
  std::snprintf(number, sizeof number, "byte 0x%02X", code);
  return number;
}

class Checker {
 public:
  Checker(const BoardData& data, const FileOperations& files) : data_(data), files_(files) {}

  std::vector<Finding> Run() {
    CheckSize();
    const int64_t forums = std::min<int64_t>(data_.forumCount(), data_.wholeRecords());
    names_.reserve(static_cast<size_t>(forums));
    std::string scratch;
    for (int64_t forum = 1; forum <= forums; ++forum) {
      record_ = data_.Record(forum, scratch);
      forum_ = forum;
      for (const ForumField& field : ForumFields) CheckField(field);
    }
    return std::move(findings_);
  }

 private:
  void Add(Severity severity, FindingKind kind, std::string_view field, std::string message) {
    Finding finding{severity, kind, forum_, {}, field, std::move(message)};
    if (forum_ > 0) finding.forumLabel = ForumLabel(forum_, record_);
    findings_.push_back(std::move(finding));
  }

  void CheckSize() {
    const int64_t count = data_.forumCount();
    const int64_t whole = data_.wholeRecords();
    const std::string holds = "the file holds " + Counted(whole, "whole record", "whole records");
    if (whole < count) {
      Add(Severity::Error, FindingKind::MissingRecords, {},
          Range("forum", "forums", whole + 1, count) + " of the " +
              Counted(count, "forum", "forums") + " configured " +
              (count - whole == 1 ? "has" : "have") + " no record: " + holds);
    } else if (whole > count) {
      Add(Severity::Warning, FindingKind::ExtraRecords, {},
          holds + ", " + std::to_string(whole - count) + " more than the " +
              Counted(count, "forum", "forums") + " configured; the board never shows " +
              Range("record", "records", count + 1, whole));
    }
    if (data_.partialBytes() != 0) {
      Add(Severity::Warning, FindingKind::PartialRecord, {},
          "the file's size, " + Counted(static_cast<int64_t>(data_.bytes().size()), "byte", "bytes") +
              ", is not a multiple of " + std::to_string(RecordSize) + ": " +
              Counted(data_.partialBytes(), "byte follows", "bytes follow") +
              " the last whole record");
    }
  }

  void CheckField(const ForumField& field) {
    if (field.name == "ForumName") return CheckName(field);
    if (!field.changeable) return;  // the two fields the board does not use
    switch (field.kind) {
      case FieldKind::Path: return CheckPath(field);
      case FieldKind::Flag: return CheckFlag(field);
      case FieldKind::Integer: return CheckInteger(field);
      case FieldKind::Date: return CheckDate(field);
      case FieldKind::Text:
        if (field.name == "MessageFileName") CheckMessageFile(field);
        return;
    }
  }

  std::string Value(const ForumField& field) const {
    return std::string(field.name) + " " + Quoted(ValueView(field, record_), WholeValue);
  }

  void CheckPath(const ForumField& field) {
    const std::string_view text = SetText(field, record_);
    if (text.empty()) return;
    if (HasEmptyComponent(text)) {
      Add(Severity::Error, FindingKind::MalformedPath, field.name,
          Value(field) + " is malformed: it holds an empty component (a doubled or trailing separator)");
    } else if (text.find_first_of("?*") != std::string_view::npos) {
      Add(Severity::Error, FindingKind::MalformedPath, field.name,
          Value(field) + " is malformed: it holds a wildcard");
    } else if (!DirectoryExists(text)) {
      Add(Severity::Error, FindingKind::NoSuchDirectory, field.name,
          Value(field) + " does not exist");
    }
  }

  // Boards share a few directories among many forums: each is looked up once.
  bool DirectoryExists(std::string_view text) {
    const auto [entry, inserted] = directories_.try_emplace(std::string(text), false);
    if (inserted) entry->second = files_.TypedDirExists(text);
    return entry->second;
  }

  void CheckFlag(const ForumField& field) {
    const char byte = FieldBytes(field, record_)[0];
    if (byte == 'Y' || byte == 'N') return;
    Add(Severity::Error, FindingKind::BadFlag, field.name,
        std::string(field.name) + " holds " + ShownByte(byte) + ", which is neither Y nor N");
  }

  void CheckInteger(const ForumField& field) {
    const auto value = static_cast<int16_t>(ReadUint16(FieldBytes(field, record_), 0));
    if (value >= 0 && value <= field.bound) return;
    Add(Severity::Error, FindingKind::OutOfRange, field.name,
        std::string(field.name) + " is " + std::to_string(value) + ", outside 0 to " +
            std::to_string(field.bound));
  }

  void CheckDate(const ForumField& field) {
    const std::string_view text = SetText(field, record_);
    if (text.empty() || IsValidDate(text)) return;
    Add(Severity::Error, FindingKind::InvalidDate, field.name,
        Value(field) + " is not a valid date (mm/dd/yy)");
  }

  void CheckMessageFile(const ForumField& field) {
    const std::string_view text = SetText(field, record_);
    for (const char byte : text) {
      if (byte == ' ' || Typable(static_cast<uint8_t>(byte), field.classMask)) continue;
      Add(Severity::Error, FindingKind::UntypableFileName, field.name,
          Value(field) + " holds " + ShownByte(byte) + ", which the editor cannot type");
      break;
    }
    CheckSharedMessageBase(field, text);
  }

  // One message base written by two forums: the same directory and the
  // same message file name. A directory is the one it names where it
  // exists, else its spelling; names are compared as DOS compares them.
  void CheckSharedMessageBase(const ForumField& file, std::string_view name) {
    const ForumField& directoryField = *FindFieldNamed("ForumDirPath");
    const std::string_view directory = SetText(directoryField, record_);
    if (name.empty() || directory.empty()) return;
    std::string key;
    const std::optional<std::string> host =
        DirectoryExists(directory) ? ResolveDosName(directory, files_.drives()) : std::nullopt;
    if (host) {
      key = *host;
    } else {
      for (const char c : directory) key += c == '/' ? '\\' : LowerAscii(c);
    }
    key += '\0';
    for (const char c : name) key += LowerAscii(c);
    const auto [entry, inserted] = messageBases_.try_emplace(std::move(key), forum_);
    if (inserted) return;
    std::string scratch;
    Add(Severity::Error, FindingKind::SharedMessageBase, file.name,
        "shares its message base (" + Value(directoryField) + ", " + Value(file) + ") with " +
            ForumLabel(entry->second, data_.Record(entry->second, scratch)));
  }

  void CheckName(const ForumField& field) {
    std::string_view name = SetText(field, record_);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\0')) name.remove_prefix(1);
    if (name.empty()) return;
    std::string key;
    key.reserve(name.size());
    for (const char c : name) key += LowerAscii(c);
    const auto [entry, inserted] = names_.try_emplace(std::move(key), forum_);
    if (inserted) return;
    Add(Severity::Warning, FindingKind::SameName, field.name,
        "has the same name as forum " + std::to_string(entry->second));
  }

  const BoardData& data_;
  const FileOperations& files_;
  std::vector<Finding> findings_;
  int64_t forum_ = 0;
  std::string_view record_;
  std::unordered_map<std::string, bool> directories_;
  std::unordered_map<std::string, int64_t> messageBases_;
  std::unordered_map<std::string, int64_t> names_;
};

}  // namespace

std::vector<Finding> CheckBoard(const BoardData& data, const FileOperations& files) {
  return Checker(data, files).Run();
}

std::string_view FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::MissingRecords: return "missing-records";
    case FindingKind::ExtraRecords: return "extra-records";
    case FindingKind::PartialRecord: return "partial-record";
    case FindingKind::NoSuchDirectory: return "no-such-directory";
    case FindingKind::MalformedPath: return "malformed-path";
    case FindingKind::BadFlag: return "bad-flag";
    case FindingKind::OutOfRange: return "out-of-range";
    case FindingKind::InvalidDate: return "invalid-date";
    case FindingKind::UntypableFileName: return "untypable-file-name";
    case FindingKind::SharedMessageBase: return "shared-message-base";
    case FindingKind::SameName: return "same-name";
  }
  return "";
}

}  // namespace quorbis
