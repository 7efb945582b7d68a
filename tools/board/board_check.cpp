#include "tools/board/board_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "record/encoding.h"
#include "record/field_views.h"
#include "record/write_rule.h"
#include "support/ascii_case.h"
#include "support/char_class.h"
#include "support/dos_names.h"
#include "support/text.h"
#include "tools/board/field_edit.h"
#include "tools/formats/change_lines.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

constexpr size_t WholeValue = 1000;
// The bytes of the name field, and the width of a message file name.
constexpr auto RecordNameSize = static_cast<size_t>(ForumFields[0].size);
constexpr auto MessageFileWidth = static_cast<size_t>(FindFieldNamed("MessageFileName")->width);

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
// Only a name whose hash another has is compared.
class NameList {
 public:
  void Reserve(size_t forums) {
    keys_.reserve(forums);
    starts_.reserve(forums);
    names_.reserve(forums * 12);
  }
  // The name of the next forum (1, 2, ... in turn); an unset name is empty
  // and has no other name.
  void Add(std::string_view name) {
    if (!name.empty()) keys_.push_back(static_cast<uint64_t>(Hash(name)) << 32 | starts_.size());
    starts_.push_back(static_cast<uint32_t>(names_.size()));
    names_ += name;
  }

  struct Repeat {
    int64_t forum;
    int64_t first;          // the earliest forum of that name
    std::string_view name;  // the later forum's, as stored
    bool operator<(const Repeat& other) const { return forum < other.forum; }
  };

  // Each forum whose name an earlier forum has, in forum order, once all
  // names are there.
  std::vector<Repeat> Repeats() {
    // Each key holds the hash above the forum's index. Only a name whose
    // hash shares its low bits with another's can have another's name:
    // those are found with two tables of a bit for each low value, and
    // only they are sorted (equal hashes then stand in forum order).
    constexpr size_t LowBits = 19;
    constexpr uint64_t Low = (uint64_t{1} << LowBits) - 1;
    std::vector<uint64_t> seen(size_t{1} << (LowBits - 6)), twice(seen.size());
    const auto low = [&](uint64_t key) { return static_cast<size_t>(key >> 32 & Low); };
    for (const uint64_t key : keys_) {
      const size_t bit = low(key);
      twice[bit >> 6] |= seen[bit >> 6] & uint64_t{1} << (bit & 63);
      seen[bit >> 6] |= uint64_t{1} << (bit & 63);
    }
    std::vector<uint64_t> keys;
    for (const uint64_t key : keys_) {
      if (twice[low(key) >> 6] >> (low(key) & 63) & 1) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    const auto index = [&](size_t k) { return static_cast<size_t>(keys[k] & 0xFFFFFFFF); };
    std::vector<Repeat> repeats;
    for (size_t group = 0; group < keys.size();) {
      size_t end = group + 1;
      while (end < keys.size() && (keys[end] >> 32) == (keys[group] >> 32)) ++end;
      for (size_t i = group + 1; i < end; ++i) {
        for (size_t first = group; first < i; ++first) {
          if (EqualsIgnoringCase(NameOf(index(first)), NameOf(index(i)))) {
            repeats.push_back({static_cast<int64_t>(index(i)) + 1,
                               static_cast<int64_t>(index(first)) + 1, NameOf(index(i))});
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
  // Of the name as LowerAscii makes it: eight bytes at a time (the capitals
  // of a word made small at once), then the rest one by one.
  static uint32_t Hash(std::string_view name) {
    constexpr uint64_t Ones = 0x0101010101010101ULL;
    uint64_t hash = 0xcbf29ce484222325ULL;
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
      uint64_t word;
      std::memcpy(&word, name.data() + at, 8);
      // Bytes from 'A' to 'Z' (their high bit clear) get the bit 0x20.
      const uint64_t seven = word & 0x7F * Ones;
      const uint64_t capitals =
          (seven + (0x80 - 'A') * Ones) & ~(seven + (0x80 - 'Z' - 1) * Ones) & ~word & 0x80 * Ones;
      hash = (hash ^ (word | capitals >> 2)) * 0x100000001b3ULL;
      hash ^= hash >> 29;
    }
    for (; at < name.size(); ++at) {
      hash = (hash ^ static_cast<unsigned char>(LowerAscii(name[at]))) * 0x100000001b3ULL;
    }
    return static_cast<uint32_t>(hash ^ (hash >> 32));
  }
  // The name of the forum at `index` (0 for forum 1).
  std::string_view NameOf(size_t index) const {
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : names_.size();
    return std::string_view(names_).substr(starts_[index], end - starts_[index]);
  }
  std::vector<uint64_t> keys_;    // each set name's hash above its forum's index
  std::vector<uint32_t> starts_;  // each forum's name in names_ ends where the next begins
  std::string names_;
};

// The first forum to have each key (a message base) among the forums so
// far, for keys of up to MaxKey bytes: open addressing in one array, at most
// half full and doubled when it would be more, so that a lookup is a probe
// or two and nothing is allocated for a forum. A board without a key costs
// no memory.
template <typename Value>
class FirstOfKey {
 public:
  static constexpr size_t MaxKey = 24;

  // What was kept with the first equal key; nothing when `key` is new, and
  // `value` is then kept with it.
  const Value* FindOrAdd(std::string_view key, const Value& value) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    const auto tag = static_cast<uint32_t>(hash ^ (hash >> 32));
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    Slot* slot = &slots_[tag & (slots_.size() - 1)];
    for (; slot->entry != 0; slot = Next(slot)) {
      const Entry& entry = entries_[slot->entry - 1];
      if (slot->tag == tag && std::string_view(entry.key, entry.length) == key) return &entry.value;
    }
    Entry& entry = entries_.emplace_back();
    key.copy(entry.key, key.size());
    entry.length = static_cast<uint8_t>(key.size());
    entry.value = value;
    *slot = {tag, static_cast<uint32_t>(entries_.size())};
    return nullptr;
  }

 private:
  struct Entry {
    char key[MaxKey];
    uint8_t length;
    Value value;
  };
  struct Slot {
    uint32_t tag = 0;    // of the key's hash
    uint32_t entry = 0;  // 1 + its index in entries_; 0 for a free slot
  };

  Slot* Next(Slot* slot) {
    return slot + 1 == slots_.data() + slots_.size() ? slots_.data() : slot + 1;
  }

  void Grow() {
    std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& kept : old) {
      if (kept.entry == 0) continue;
      Slot* slot = &slots_[kept.tag & (slots_.size() - 1)];
      while (slot->entry != 0) slot = Next(slot);
      *slot = kept;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
};

// Texts as keys of a table that is looked up by a view, without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <typename Value>
using TextTable = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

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

// The fields with a rule to check (those a sysop can change), by kind, as
// tables made when the program is compiled: a check of the largest board
// tests millions of fields, each then at a place and with a bound that the
// compiler knows.
constexpr bool CheckedOfKind(const ForumField& field, FieldKind kind) {
  return field.changeable && field.kind == kind;
}
template <FieldKind Kind>
constexpr auto CheckedFields() {
  constexpr size_t count = std::ranges::count_if(
      ForumFields, [](const ForumField& field) { return CheckedOfKind(field, Kind); });
  std::array<const ForumField*, count> fields{};
  size_t n = 0;
  for (const ForumField& field : ForumFields) {
    if (CheckedOfKind(field, Kind)) fields[n++] = &field;
  }
  return fields;
}
constexpr auto CheckedFlags = CheckedFields<FieldKind::Flag>();
constexpr auto CheckedIntegers = CheckedFields<FieldKind::Integer>();
constexpr auto CheckedPaths = CheckedFields<FieldKind::Path>();
constexpr auto CheckedDates = CheckedFields<FieldKind::Date>();
constexpr const ForumField& MessageFileField = *FindFieldNamed("MessageFileName");
static_assert(MessageFileField.changeable);

class Checker {
 public:
  Checker(RecordReader& records, int32_t forumCount, const FileOperations& files)
      : records_(records), count_(forumCount), files_(files) {
    names_.Reserve(static_cast<size_t>(forumCount));
  }

  std::vector<Finding> Run() {
    for (int64_t forum = 1; forum <= count_ && records_.Next(record_); ++forum) {
      forum_ = forum;
      const size_t found = findings_.size();
      CheckRecord();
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
  // Most records pass every test: the flags and the integers are each
  // tested all at once, without a branch for each, and looked at field by
  // field only when one of them fails.
  void CheckRecord() {
    const char* bytes = record_.data();
    CheckName(ForumFields[0]);
    bool flagFails = false;
    for (const ForumField* field : CheckedFlags) {
      flagFails |= (bytes[field->offset] != 'Y') & (bytes[field->offset] != 'N');
    }
    if (flagFails) {
      for (const ForumField* field : CheckedFlags) {
        const char byte = bytes[field->offset];
        if (byte != 'Y' && byte != 'N') BadFlag(*field, byte);
      }
    }
    bool integerFails = false;
    // A negative value, read without its sign, lies past any bound.
    for (const ForumField* field : CheckedIntegers) {
      integerFails |= ReadUint16(record_, static_cast<size_t>(field->offset)) > field->bound;
    }
    if (integerFails) {
      for (const ForumField* field : CheckedIntegers) {
        if (!InRange(*field)) OutOfRange(*field);
      }
    }
    for (const ForumField* field : CheckedPaths) {
      const std::string_view text = SetText(*field, record_);
      if (!text.empty()) CheckPath(*field, text);
    }
    for (const ForumField* field : CheckedDates) {
      const std::string_view text = SetText(*field, record_);
      if (!text.empty() && !IsValidDate(text)) InvalidDate(*field);
    }
    CheckMessageFile(MessageFileField);
  }

  int16_t IntegerOf(const ForumField& field) const {
    return static_cast<int16_t>(ReadUint16(record_, static_cast<size_t>(field.offset)));
  }
  bool InRange(const ForumField& field) const {
    const int16_t value = IntegerOf(field);
    return (value >= 0) & (value <= field.bound);
  }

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
          NumberRange("forum", "forums", whole + 1, count) + " of the " +
              Counted(count, "forum", "forums") + " configured " +
              (count - whole == 1 ? "has" : "have") + " no record: " + holds);
    } else if (whole > count) {
      Add(Severity::Warning, FindingKind::ExtraRecords, {},
          holds + ", " + std::to_string(whole - count) + " more than the " +
              Counted(count, "forum", "forums") + " configured; the board never shows " +
              NumberRange("record", "records", count + 1, whole));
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

  // `text` is the path's set text.
  void CheckPath(const ForumField& field, std::string_view text) {
    if (HasEmptyComponent(text)) {
      Add(Severity::Error, FindingKind::MalformedPath, field.name,
          Value(field) +
              " is malformed: it holds an empty component (a doubled or trailing separator)");
    } else if (text.find_first_of("?*") != std::string_view::npos) {
      Add(Severity::Error, FindingKind::MalformedPath, field.name,
          Value(field) + " is malformed: it holds a wildcard");
    } else {
      const Directory& directory = LookUp(text);
      if (!directory.exists) {
        Add(Severity::Error, FindingKind::NoSuchDirectory, field.name,
            Value(field) + " does not exist" + directory.lookedFor);
      }
      if (text.find('/') != std::string_view::npos) {
        Add(Severity::Warning, FindingKind::ForwardSlash, field.name,
            Value(field) +
                " is written with \"/\", which DOS programs may not take for a separator; "
                "write \"\\\" instead");
      }
    }
  }

  // What is known of a directory a path names: whether it exists, and
  // the number of the directory it is for a message base: the one it names
  // where it exists, else its spelling (without regard to case, either
  // separator).
  struct Directory {
    bool exists = false;
    uint32_t base = 0;
    std::string lookedFor;  // where it does not exist: " (looked for /srv/bbs/C/X)"
  };

  // Boards share a few directories among many forums: each is looked up
  // and resolved once.
  const Directory& LookUp(std::string_view text) {
    if (const auto known = directories_.find(text); known != directories_.end()) {
      return known->second;
    }
    Directory directory;
    directory.exists = files_.TypedDirExists(text);
    if (!directory.exists) directory.lookedFor = LookedFor(text, files_.drives());
    std::optional<std::string> key;
    if (directory.exists) key = ResolveDosName(text, files_.drives());
    if (!key) {
      key.emplace();
      for (const char c : text) *key += c == '/' ? '\\' : LowerAscii(c);
    }
    directory.base =
        baseDirectories_.try_emplace(*key, static_cast<uint32_t>(baseDirectories_.size()))
            .first->second;
    return directories_.emplace(std::string(text), directory).first->second;
  }

  void BadFlag(const ForumField& field, char byte) {
    Add(Severity::Error, FindingKind::BadFlag, field.name,
        std::string(field.name) + " holds " + ShownByte(byte) + ", which is neither Y nor N");
  }

  void OutOfRange(const ForumField& field) {
    Add(Severity::Error, FindingKind::OutOfRange, field.name,
        std::string(field.name) + " is " + std::to_string(IntegerOf(field)) + ", outside 0 to " +
            std::to_string(field.bound));
  }

  void InvalidDate(const ForumField& field) {
    Add(Severity::Error, FindingKind::InvalidDate, field.name,
        Value(field) + " is not a valid date (mm/dd/yy)");
  }

  void CheckMessageFile(const ForumField& field) {
    const std::string_view text = SetText(field, record_);
    if (text.empty()) return;
    for (const char byte : text) {
      if (byte == ' ' || Typable(static_cast<uint8_t>(byte), field.classMask)) continue;
      Add(Severity::Error, FindingKind::UntypableFileName, field.name,
          Value(field) + " holds " + ShownByte(byte) + ", which the editor cannot type");
      break;
    }
    CheckSharedMessageBase(field, text);
  }

  static_assert(sizeof(uint32_t) + MessageFileWidth <= FirstOfKey<int64_t>::MaxKey);

  // The first forum of a message base: its number and its stored name,
  // for the label a later forum's finding names it by.
  struct FirstForum {
    int64_t forum;
    char name[RecordNameSize];
  };

  // One message base written by two forums: the same directory (see
  // Directory) and the same message file name, compared as DOS compares
  // names.
  void CheckSharedMessageBase(const ForumField& file, std::string_view name) {
    const std::string_view directory = SetText(directoryField_, record_);
    if (directory.empty()) return;
    char key[sizeof(uint32_t) + MessageFileWidth];
    const uint32_t base = LookUp(directory).base;
    std::memcpy(key, &base, sizeof base);
    size_t size = sizeof base;
    for (const char c : name) key[size++] = LowerAscii(c);
    FirstForum forum{forum_, {}};
    FieldBytes(ForumFields[0], record_).copy(forum.name, RecordNameSize);
    if (const FirstForum* first = messageBases_.FindOrAdd({key, size}, forum)) {
      Add(Severity::Error, FindingKind::SharedMessageBase, file.name,
          "shares its message base (" + Value(directoryField_) + ", " + Value(file) + ") with " +
              ForumLabelOfName(first->forum, {first->name, RecordNameSize}));
    }
  }

  void CheckName(const ForumField& field) { names_.Add(TrimmedName(field, record_)); }

  RecordReader& records_;
  int32_t count_;
  const FileOperations& files_;
  const ForumField& directoryField_ = *FindFieldNamed("ForumDirPath");
  std::vector<Finding> findings_;
  int64_t forum_ = 0;
  std::string_view record_;
  TextTable<Directory> directories_;
  TextTable<uint32_t> baseDirectories_;  // the number of each directory of a message base
  FirstOfKey<FirstForum> messageBases_;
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
    case FindingKind::KeptChanges: return "kept-changes";
    case FindingKind::ForwardSlash: return "forward-slash";
  }
  return "";
}

std::string_view SeverityName(Severity severity) {
  return severity == Severity::Error ? "error" : "warning";
}

std::string FindingLine(const Finding& finding, std::string_view fileName) {
  return std::string(SeverityName(finding.severity)) + ": " +
         (finding.forum > 0 ? finding.forumLabel : std::string(fileName)) + ": " + finding.message;
}

}  // namespace quorbis
