// The two binary formats the program reads: the forum data file (fixed
// 213-byte records) and the board's configuration file VIVEDI.CNF.
//
// Header-only so that every layer (and the tools) can include it. The one
// field table below drives the list columns, the editor's item table and the
// field update rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis {

inline constexpr int RecordSize = 213;

enum class FieldKind {
  Text,     // width w: w bytes blank-padded, then one NUL (w + 1 bytes)
  Path,     // a text of width 30 whose value must name an existing directory
  Flag,     // 'Y' or 'N', then one NUL (2 bytes)
  Integer,  // 16-bit little-endian
};

// One field of ForumRecord.
struct FieldInfo {
  std::string_view name;   // ForumDirPath, LevelToJoin, ...
  int offset;              // 0-based within the record
  int size;                // bytes the field occupies in the record
  FieldKind kind;
  int width;               // significant bytes: the text width, 1 for a flag, 2 for an integer
  std::string_view label;  // the label the editor shows
  int display;             // FieldDisplay that lists it, -1 when none (ForumName)
  char item;               // item letter within that display, 0 when none
  bool changeable;         // false for the two fields the board does not use
  // Editing (meaningful only when changeable):
  std::string_view valuePrompt;
  int inputWidth;          // most characters the value can have
  int classMask;           // line editor class mask of the value field
  int bound;               // integers: the largest value accepted
};

namespace detail {
inline constexpr std::string_view FlagPrompt = "Set Flag To [Y] or [N], [Enter] = No Change : ";
inline constexpr std::string_view LevelPrompt = "Enter Level [0-999], [Enter] = No Change : ";
inline constexpr std::string_view PathPrompt = "Enter Path [30 Chars], [Enter] = No Change : ";

constexpr FieldInfo Flag(std::string_view name, int offset, std::string_view label, char item,
                         bool changeable = true) {
  return {name, offset, 2, FieldKind::Flag, 1, label, 0, item, changeable, FlagPrompt, 1, 1, 0};
}
constexpr FieldInfo Integer(std::string_view name, int offset, std::string_view label, int display,
                            char item, std::string_view prompt, int inputWidth, int bound) {
  return {name, offset, 2, FieldKind::Integer, 2, label, display, item, true, prompt, inputWidth, 2,
          bound};
}
constexpr FieldInfo DirPath(std::string_view name, int offset, std::string_view label, int display) {
  return {name, offset, 31, FieldKind::Path, 30, label, display, 'A', true, PathPrompt, 30, 5, 0};
}
}  // namespace detail

// Every field of ForumRecord, in record order. Bytes 182-198 are reserved for
// the board and, like every NUL after a text or flag, never written.
inline constexpr FieldInfo ForumFields[] = {
    {"ForumName", 0, 21, FieldKind::Text, 20, "Forum Name", -1, 0, false, "", 0, 0, 0},
    detail::DirPath("ForumDirPath", 21, "Forum Directory Path", 3),
    detail::DirPath("GenDirPath", 52, "Gen Directory Path", 4),
    detail::DirPath("UploadDirPath", 83, "Upload Directory Path", 5),
    detail::Flag("KeepUploadsPrivate", 114, "Keep Uploads Private", 'A'),
    detail::Flag("KeepUploadsInForum", 116, "Keep Uploads In Forum", 'B'),
    detail::Flag("AutoReJoin", 118, "Auto Re-Join", 'C'),
    detail::Flag("AllowHandles", 120, "Allow Handles", 'D'),
    detail::Flag("AllMailPrivate", 122, "All Mail Private", 'E'),
    detail::Flag("AllMailPublic", 124, "All Mail Public", 'F'),
    {"SubscriptionDate", 126, 9, FieldKind::Text, 8, "Subscription Date", 5, 'B', true,
     "Enter Subscription Date [mm/dd/yy], [Enter] = No Change : ", 8, 6, 0},
    detail::Flag("NetForum", 135, "Net Forum", 'G'),
    {"MessageFileName", 137, 9, FieldKind::Text, 8, "Message File Name", 4, 'B', true,
     "Enter Message File Name [8 Chars], [Enter] = No Change : ", 8, 7, 0},
    detail::Flag("CommentsToMain", 146, "Comments To Main", 'H'),
    detail::Flag("ShowNewsIfNew", 148, "Show News If New", 'I'),
    detail::Flag("CarbonCopies", 150, "Carbon Copies", 'J'),
    detail::Flag("ValidateMsgsTo", 152, "Validate Msgs TO:", 'K'),
    detail::Flag("AllowEscCodes", 154, "Allow ESC Codes", 'L'),
    detail::Flag("AllowMsgKill", 156, "Allow Msg Kill", 'M'),
    detail::Flag("IsForumPublic", 158, "Is Forum Public?", 'N'),
    detail::Flag("DelExpMembers", 160, "Del Exp Members", 'O', false),
    {"DaysInSubscription", 162, 2, FieldKind::Integer, 2, "Days In Subscription", 1, 'A', false, "",
     0, 0, 0},
    detail::Integer("LevelToJoin", 164, "Level To Join Forum", 1, 'B', detail::LevelPrompt, 3, 999),
    detail::Integer("LevelPublicUploads", 166, "Level For Public Uploads", 1, 'C',
                    detail::LevelPrompt, 3, 999),
    detail::Integer("LevelPrivateUploads", 168, "Level For Private Uploads", 1, 'D',
                    detail::LevelPrompt, 3, 999),
    detail::Integer("LevelReadPrivateMail", 170, "Level To Read Private Mail", 1, 'E',
                    detail::LevelPrompt, 3, 999),
    detail::Integer("LevelReadComments", 172, "Level To Read Comments", 1, 'F',
                    detail::LevelPrompt, 3, 999),
    detail::Integer("MaxMessageLines", 174, "Max Message Lines", 1, 'G',
                    "Enter Lines [0-800], [Enter] = No Change : ", 3, 800),
    detail::Integer("ExtendTimeFactor", 176, "Extend Time By Factor", 2, 'E',
                    "Enter Time Factor [0-9], [Enter] = No Change : ", 1, 9),
    {"QuoteCharacter", 178, 4, FieldKind::Text, 3, "Quote Character", 3, 'B', true,
     "Enter Quote Character [3 Char Max], [Enter] = No Change : ", 3, 5, 0},
    detail::Flag("MainBoardFiles", 199, "Main Board Files", 'P'),
    detail::Integer("NumberOfBulletins", 201, "Number Of Bulletins", 2, 'B',
                    "Enter Number Of Bulletins [0-99], [Enter] = No Change : ", 2, 99),
    detail::Integer("NumberOfDirectories", 203, "Number Of Directories", 2, 'C',
                    "Enter Number Of Directories [0-99], [Enter] = No Change : ", 2, 99),
    detail::Integer("AdditionalSecurity", 205, "Additional Security", 2, 'D',
                    "Enter Additional Security [0-99], [Enter] = No Change : ", 2, 99),
    detail::Integer("AdditionalTime", 207, "Additional Time", 2, 'A',
                    "Enter Additional Time [0-99], [Enter] = No Change : ", 2, 99),
    detail::Integer("ForumSysopLevel", 209, "Forum Sysop Level", 2, 'F', detail::LevelPrompt, 3, 999),
    detail::Integer("AssistantSysopLevel", 211, "Assistant Sysop Level", 2, 'G',
                    detail::LevelPrompt, 3, 999),
};

inline constexpr int ReservedOffset = 182;
inline constexpr int ReservedSize = 17;
inline constexpr int FieldDisplayCount = 6;

// The field listed and edited as `item` in `display`, or nullptr when that
// letter names no field there.
constexpr const FieldInfo* FindField(int display, char item) {
  for (const FieldInfo& field : ForumFields) {
    if (field.display == display && field.item == item && item != 0) return &field;
  }
  return nullptr;
}

// The last item letter of a display's legend: P, G or B.
constexpr char LastItemLetter(int display) {
  char last = 0;
  for (const FieldInfo& field : ForumFields) {
    if (field.display == display && field.item > last) last = field.item;
  }
  return last;
}

constexpr const FieldInfo* FindFieldNamed(std::string_view name) {
  for (const FieldInfo& field : ForumFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// Byte offset of a record or of one of its fields in the forum data file.
constexpr int64_t RecordOffset(int32_t forumNumber) {
  return static_cast<int64_t>(forumNumber - 1) * RecordSize;
}

// --- VIVEDI.CNF ---------------------------------------------------------------

inline constexpr int ConfigNameOffset = 77;
inline constexpr int ConfigNameSize = 8;
inline constexpr int ConfigDirOffset = 232;
inline constexpr int ConfigDirSize = 25;
inline constexpr int ConfigCountOffset = 613;
inline constexpr int ConfigMinimumSize = ConfigCountOffset + 2;  // 615

// The three fields of the configuration that the program reads.
struct ForumConfig {
  std::string name;       // 8 bytes as stored (blank-padded)
  std::string directory;  // 25 bytes as stored
  int32_t forumCount = 0; // unsigned 16-bit as stored
};

inline std::string_view TrimTrailing(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The configuration's fields, or nothing when the bytes are too few to hold them.
inline std::optional<ForumConfig> ParseConfig(std::string_view bytes) {
  if (bytes.size() < static_cast<size_t>(ConfigMinimumSize)) return std::nullopt;
  ForumConfig config;
  config.name = std::string(bytes.substr(ConfigNameOffset, ConfigNameSize));
  config.directory = std::string(bytes.substr(ConfigDirOffset, ConfigDirSize));
  const auto low = static_cast<uint8_t>(bytes[ConfigCountOffset]);
  const auto high = static_cast<uint8_t>(bytes[ConfigCountOffset + 1]);
  config.forumCount = static_cast<int32_t>(low | (high << 8));
  return config;
}

// Directory field and name field, trailing blanks removed, joined by a
// backslash, ".DAT" appended: C:\ORV\FORUM.DAT. Only blanks are removed; a NUL
// inside ends the name where it reaches the file system.
inline std::string BuildForumDataPath(const ForumConfig& config) {
  std::string path(TrimTrailing(config.directory));
  path += '\\';
  path += TrimTrailing(config.name);
  path += ".DAT";
  return path;
}

}  // namespace quorbis
