// The forum data file: a flat array of 213-byte records, one per forum, and
// where and how each field of a record is stored.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/char_class.h"

namespace quorbis {

inline constexpr int RecordSize = 213;

enum class FieldKind {
  Text,     // width w: w bytes blank-padded, then one NUL (w + 1 bytes)
  Path,     // a text of width 30 that must name an existing directory
  Date,     // a text of width 8 that must be a valid mm/dd/yy date
  Flag,     // 'Y' or 'N', then one NUL (2 bytes)
  Integer,  // 16-bit little-endian, signed
};

// Texts, paths and dates are all stored as blank-padded text.
constexpr bool IsTextKind(FieldKind kind) {
  return kind == FieldKind::Text || kind == FieldKind::Path || kind == FieldKind::Date;
}

// One field of a forum record: its place, its encoding, and what the edit
// dialog lets a sysop type into it.
struct ForumField {
  std::string_view name;  // the stable name: ForumDirPath, LevelToJoin, ...
  int offset;             // 0-based within the record
  int size;               // bytes the field occupies in the record
  FieldKind kind;
  int width;        // significant bytes: the text width, 1 for a flag, 2 for an integer
  bool changeable;  // false for the name and the two fields the board does not use
  // Meaningful only when changeable:
  int inputWidth = 0;         // most characters a value can have
  int classMask = 0;          // the character classes a sysop can type (support/char_class.h)
  int bound = 0;              // integers: the largest value accepted
  bool massEditable = false;  // false for the message file name, edited one forum at a time
};

namespace detail {
constexpr ForumField Flag(std::string_view name, int offset, bool changeable = true) {
  return {.name = name,
          .offset = offset,
          .size = 2,
          .kind = FieldKind::Flag,
          .width = 1,
          .changeable = changeable,
          .inputWidth = changeable ? 1 : 0,
          .classMask = changeable ? ClassLetter : 0,
          .massEditable = changeable};
}
constexpr ForumField Integer(std::string_view name, int offset, int inputWidth, int bound) {
  return {.name = name,
          .offset = offset,
          .size = 2,
          .kind = FieldKind::Integer,
          .width = 2,
          .changeable = true,
          .inputWidth = inputWidth,
          .classMask = ClassDigit,
          .bound = bound,
          .massEditable = true};
}
constexpr ForumField Path(std::string_view name, int offset) {
  return {.name = name,
          .offset = offset,
          .size = 31,
          .kind = FieldKind::Path,
          .width = 30,
          .changeable = true,
          .inputWidth = 30,
          .classMask = ClassLetter | ClassSymbol,
          .massEditable = true};
}
}  // namespace detail

// Every field of a forum record, in record order. Bytes 182-198 are reserved
// for the board and, like every NUL after a text or flag, never written.
inline constexpr ForumField ForumFields[] = {
    {.name = "ForumName",
     .offset = 0,
     .size = 21,
     .kind = FieldKind::Text,
     .width = 20,
     .changeable = false},
    detail::Path("ForumDirPath", 21),
    detail::Path("GenDirPath", 52),
    detail::Path("UploadDirPath", 83),
    detail::Flag("KeepUploadsPrivate", 114),
    detail::Flag("KeepUploadsInForum", 116),
    detail::Flag("AutoReJoin", 118),
    detail::Flag("AllowHandles", 120),
    detail::Flag("AllMailPrivate", 122),
    detail::Flag("AllMailPublic", 124),
    {.name = "SubscriptionDate",
     .offset = 126,
     .size = 9,
     .kind = FieldKind::Date,
     .width = 8,
     .changeable = true,
     .inputWidth = 8,
     .classMask = ClassDigit | ClassSymbol,
     .massEditable = true},
    detail::Flag("NetForum", 135),
    {.name = "MessageFileName",
     .offset = 137,
     .size = 9,
     .kind = FieldKind::Text,
     .width = 8,
     .changeable = true,
     .inputWidth = 8,
     .classMask = ClassLetter | ClassDigit | ClassSymbol,
     .massEditable = false},
    detail::Flag("CommentsToMain", 146),
    detail::Flag("ShowNewsIfNew", 148),
    detail::Flag("CarbonCopies", 150),
    detail::Flag("ValidateMsgsTo", 152),
    detail::Flag("AllowEscCodes", 154),
    detail::Flag("AllowMsgKill", 156),
    detail::Flag("IsForumPublic", 158),
    detail::Flag("DelExpMembers", 160, false),
    {.name = "DaysInSubscription",
     .offset = 162,
     .size = 2,
     .kind = FieldKind::Integer,
     .width = 2,
     .changeable = false},
    detail::Integer("LevelToJoin", 164, 3, 999),
    detail::Integer("LevelPublicUploads", 166, 3, 999),
    detail::Integer("LevelPrivateUploads", 168, 3, 999),
    detail::Integer("LevelReadPrivateMail", 170, 3, 999),
    detail::Integer("LevelReadComments", 172, 3, 999),
    detail::Integer("MaxMessageLines", 174, 3, 800),
    detail::Integer("ExtendTimeFactor", 176, 1, 9),
    {.name = "QuoteCharacter",
     .offset = 178,
     .size = 4,
     .kind = FieldKind::Text,
     .width = 3,
     .changeable = true,
     .inputWidth = 3,
     .classMask = ClassLetter | ClassSymbol,
     .massEditable = true},
    detail::Flag("MainBoardFiles", 199),
    detail::Integer("NumberOfBulletins", 201, 2, 99),
    detail::Integer("NumberOfDirectories", 203, 2, 99),
    detail::Integer("AdditionalSecurity", 205, 2, 99),
    detail::Integer("AdditionalTime", 207, 2, 99),
    detail::Integer("ForumSysopLevel", 209, 3, 999),
    detail::Integer("AssistantSysopLevel", 211, 3, 999),
};

inline constexpr int ReservedOffset = 182;
inline constexpr int ReservedSize = 17;

// The field of that stable name, or nullptr.
constexpr const ForumField* FindFieldNamed(std::string_view name) {
  for (const ForumField& field : ForumFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// Byte offset of forum `forumNumber`'s record in the forum data file.
constexpr int64_t RecordOffset(int32_t forumNumber) {
  return static_cast<int64_t>(forumNumber - 1) * RecordSize;
}

// Throws std::out_of_range when `record` is shorter than a whole record
// (RecordSize bytes). Inline: a check or an export asks it of every record.
inline void RequireWholeRecord(std::string_view record) {
  if (record.size() < static_cast<size_t>(RecordSize)) {
    throw std::out_of_range("a record shorter than a forum record");
  }
}

// The field's bytes within a whole record (RecordSize bytes). Throws
// std::out_of_range when the record is shorter.
std::string_view FieldBytes(const ForumField& field, std::string_view record);

// Store a value into a whole record as the field's encoding holds it, without
// any of the rules of record/write_rule.h: boards made for tests and the demo
// hold values the editor would refuse. Each throws std::invalid_argument when
// the field is of another kind and std::out_of_range when the record is short.
void StoreText(std::string& record, const ForumField& field, std::string_view value);
void StoreFlag(std::string& record, const ForumField& field, char letter);
void StoreInteger(std::string& record, const ForumField& field, uint16_t value);

}  // namespace quorbis
