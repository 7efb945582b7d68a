#include "tools/board_check.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "record/char_class.h"
#include "record/encoding.h"
#include "record/field_views.h"
#include "record/write_rule.h"
#include "support/dos_names.h"
#include "support/text.h"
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
// removed: empty when the field is unset. `record` is a whole record.
std::string_view SetText(const ForumField& field, std::string_view record) {
  // Within the record by the field table, so without a bounds check.
  return TrimTrailingPadding(
      std::string_view(record.data() + field.offset, static_cast<size_t>(field.width)));
}

// Forum names compared as a sysop reads them: without regard to the case of
// ASCII letters. The names are kept in one text as the records go by, and
// sorted by their hash once all are there: a board may hold 65,535 of them,
// and a table looked up at random for each costs a cache miss a name.
class NameList {
 public:
  void Reserve(size_t names) {
    entries_.reserve(names);
    names_.reserve(names * 12);
  }
  void Add(std::string_view name, int64_t forum) {
    entries_.push_back({Hash(name), static_cast<int32_t>(forum),
                        static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size())});
    names_ += name;
  }

  struct Repeat {
    int64_t forum;
    int64_t first;          // the earliest forum of that name
    std::string_view name;  // the later forum's, as stored
    bool operator<(const Repeat& other) const { return forum < other.forum; }
  };

  // Each forum whose name an earlier forum has, in forum order.
  std::vector<Repeat> Repeats() {
    // Sorted as plain numbers, the hash above the entry's place (which is
    // in forum order): the fastest sort there is for them.
    std::vector<uint64_t> keys(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      keys[i] = static_cast<uint64_t>(entries_[i].hash) << 32 | i;
    }
    std::sort(keys.begin(), keys.end());
    const auto entry = [&](size_t k) -> const Entry& { return entries_[keys[k] & 0xFFFFFFFF]; };
    std::vector<Repeat> repeats;
    for (size_t group = 0; group < keys.size();) {
      size_t end = group + 1;
      while (end < keys.size() && (keys[end] >> 32) == (keys[group] >> 32)) ++end;
      for (size_t i = group + 1; i < end; ++i) {
        for (size_t first = group; first < i; ++first) {
          if (EqualsIgnoringCase(NameOf(entry(first)), NameOf(entry(i)))) {
            repeats.push_back({entry(i).forum, entry(first).forum, NameOf(entry(i))});
            break;
          }
        }
      }
      group = end;
    }
    std::sort(repeats.begin(), repeats.end());
    return repeats;
  }

 private:
  struct Entry {
    uint32_t hash;
    int32_t forum;
    uint32_t start;  // of the name in names_
    uint32_t length;
  };
  static uint32_t Hash(std::string_view name) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name)
      hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 0x100000001b3ULL;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
  }
  std::string_view NameOf(const Entry& entry) const {
    return std::string_view(names_).substr(entry.start, entry.length);
  }
  std::vector<Entry> entries_;
  std::string names_;
};

// A name without the blanks and NULs around it.
std::string_view TrimmedName(const ForumField& field, std::string_view record) {
  std::string_view name = SetText(field, record);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\0')) name.remove_prefix(1);
  return name;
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
  Checker(RecordReader& records, int32_t forumCount, const FileOperations& files)
      : records_(records), count_(forumCount), files_(files) {}

  std::vector<Finding> Run() {
    // The fields with a rule to check (those a sysop can change), by kind:
    // each kind checked in a loop of its own, as the largest board has
    // millions of fields.
    std::vector<const ForumField*> flags, integers, paths, texts;
    for (const ForumField& field : ForumFields) {
      if (!field.changeable) continue;
      switch (field.kind) {
        case FieldKind::Flag: flags.push_back(&field); break;
        case FieldKind::Integer: integers.push_back(&field); break;
        case FieldKind::Path: paths.push_back(&field); break;
        case FieldKind::Date: texts.push_back(&field); break;
        case FieldKind::Text:
          if (field.name == "MessageFileName") texts.push_back(&field);
          break;
      }
    }
    const ForumField& name = ForumFields[0];
    names_.Reserve(static_cast<size_t>(count_));
    for (int64_t forum = 1; forum <= count_ && records_.Next(record_); ++forum) {
      forum_ = forum;
      const size_t found = findings_.size();
      CheckName(name);
      for (const ForumField* field : flags) CheckFlag(*field);
      for (const ForumField* field : integers) CheckInteger(*field);
      for (const ForumField* field : paths) CheckPath(*field);
      for (const ForumField* field : texts) {
        if (field->kind == FieldKind::Date) CheckDate(*field);
        if (field->name == "MessageFileName") CheckMessageFile(*field);
      }
      // A forum's findings in the order of its fields.
      if (findings_.size() > found + 1) {
        std::stable_sort(findings_.begin() + static_cast<std::ptrdiff_t>(found), findings_.end(),
                         [](const Finding& a, const Finding& b) {
                           return FindFieldNamed(a.field)->offset < FindFieldNamed(b.field)->offset;
                         });
      }
    }
    // The rest of the file, whose records the board never shows.
    std::string_view beyond;
    while (records_.Next(beyond)) {
    }
    // The findings about the whole file come first; a forum's repeated
    // name, its first field's, before the rest of its findings.
    std::vector<Finding> forums = std::move(findings_);
    findings_.clear();
    forum_ = 0;
    CheckSize();
    const std::vector<NameList::Repeat> repeats = names_.Repeats();
    auto repeat = repeats.begin();
    const auto addRepeatsUpTo = [&](int64_t forum) {
      for (; repeat != repeats.end() && repeat->forum <= forum; ++repeat) {
        findings_.push_back({Severity::Warning, FindingKind::SameName, repeat->forum,
                             ForumLabelOfName(repeat->forum, repeat->name), "ForumName",
                             "has the same name as forum " + std::to_string(repeat->first)});
      }
    };
    for (Finding& finding : forums) {
      addRepeatsUpTo(finding.forum);
      findings_.push_back(std::move(finding));
    }
    addRepeatsUpTo(count_);
    return std::move(findings_);
  }

 private:
  void Add(Severity severity, FindingKind kind, std::string_view field, std::string message) {
    Finding finding{severity, kind, forum_, {}, field, std::move(message)};
    if (forum_ > 0) finding.forumLabel = ForumLabel(forum_, record_);
    findings_.push_back(std::move(finding));
  }

  void CheckSize() {
    const int64_t count = count_;
    const int64_t whole = records_.wholeRecords();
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
    if (!records_.tail().empty()) {
      Add(Severity::Warning, FindingKind::PartialRecord, {},
          "the file's size, " + Counted(records_.bytes(), "byte", "bytes") +
              ", is not a multiple of " + std::to_string(RecordSize) + ": " +
              Counted(static_cast<int64_t>(records_.tail().size()), "byte follows",
                      "bytes follow") +
              " the last whole record");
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
          Value(field) +
              " is malformed: it holds an empty component (a doubled or trailing separator)");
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
    const char byte = record_[static_cast<size_t>(field.offset)];
    if (byte == 'Y' || byte == 'N') return;
    Add(Severity::Error, FindingKind::BadFlag, field.name,
        std::string(field.name) + " holds " + ShownByte(byte) + ", which is neither Y nor N");
  }

  void CheckInteger(const ForumField& field) {
    const auto value = static_cast<int16_t>(ReadUint16(record_, static_cast<size_t>(field.offset)));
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
    const auto [entry, inserted] = messageBases_.try_emplace(std::move(key), std::string());
    if (inserted) {
      entry->second = ForumLabel(forum_, record_);
      return;
    }
    Add(Severity::Error, FindingKind::SharedMessageBase, file.name,
        "shares its message base (" + Value(directoryField) + ", " + Value(file) + ") with " +
            entry->second);
  }

  void CheckName(const ForumField& field) {
    const std::string_view name = TrimmedName(field, record_);
    if (!name.empty()) names_.Add(name, forum_);
  }

  RecordReader& records_;
  int32_t count_;
  const FileOperations& files_;
  std::vector<Finding> findings_;
  int64_t forum_ = 0;
  std::string_view record_;
  std::unordered_map<std::string, bool> directories_;
  std::unordered_map<std::string, std::string> messageBases_;  // the first forum's label
  NameList names_;
};

}  // namespace

std::vector<Finding> CheckBoard(RecordReader& records, int32_t forumCount,
                                const FileOperations& files) {
  return Checker(records, forumCount, files).Run();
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
