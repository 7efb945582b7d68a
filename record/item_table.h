// The item table: for each of the editor's field displays, the letters the
// list's columns and the edit dialog's items go by, with the label and the
// value prompt the dialog shows. Where a field is stored, how wide its value
// field is and what a sysop may type into it belong to the field itself
// (record/forum_record.h). Plain data, here in the record layer, so that the
// tools (quorbis fields) list it as the editor shows it.
#pragma once

#include <stdexcept>
#include <string_view>

#include "record/forum_record.h"

namespace quorbis {

inline constexpr int FieldDisplayCount = 6;

// The displays' names, as the manual names them, in the order TAB shows them.
inline constexpr std::string_view FieldDisplayNames[FieldDisplayCount] = {
    "Flags", "Levels", "Limits", "Forum directory", "Gen directory", "Upload directory"};

struct EditItem {
  int display;                   // the FieldDisplay that lists it, 0..5
  char item;                     // its letter within that display, from A
  std::string_view label;        // the dialog's name for it
  std::string_view valuePrompt;  // empty for the fields a sysop cannot change
  const ForumField* field;
};

namespace detail {
inline constexpr std::string_view FlagPrompt = "Set Flag To [Y] or [N], [Enter] = No Change : ";
inline constexpr std::string_view LevelPrompt = "Enter Level [0-999], [Enter] = No Change : ";
inline constexpr std::string_view PathPrompt = "Enter Path [30 Chars], [Enter] = No Change : ";

// The record's field of that name; a misspelt name stops the build. (Not
// FindFieldNamed: the sanitizer build cannot test its result for nullptr in a
// constant expression.)
constexpr const ForumField* Named(std::string_view name) {
  for (const ForumField& field : ForumFields) {
    if (field.name == name) return &field;
  }
  throw std::logic_error("no such field");
}
}  // namespace detail

// Every item, display by display, each display's letters in order. O in
// display 0 and A in display 1 are listed but cannot be changed.
inline constexpr EditItem EditItems[] = {
    {0, 'A', "Keep Uploads Private", detail::FlagPrompt, detail::Named("KeepUploadsPrivate")},
    {0, 'B', "Keep Uploads In Forum", detail::FlagPrompt, detail::Named("KeepUploadsInForum")},
    {0, 'C', "Auto Re-Join", detail::FlagPrompt, detail::Named("AutoReJoin")},
    {0, 'D', "Allow Handles", detail::FlagPrompt, detail::Named("AllowHandles")},
    {0, 'E', "All Mail Private", detail::FlagPrompt, detail::Named("AllMailPrivate")},
    {0, 'F', "All Mail Public", detail::FlagPrompt, detail::Named("AllMailPublic")},
    {0, 'G', "Net Forum", detail::FlagPrompt, detail::Named("NetForum")},
    {0, 'H', "Comments To Main", detail::FlagPrompt, detail::Named("CommentsToMain")},
    {0, 'I', "Show News If New", detail::FlagPrompt, detail::Named("ShowNewsIfNew")},
    {0, 'J', "Carbon Copies", detail::FlagPrompt, detail::Named("CarbonCopies")},
    {0, 'K', "Validate Msgs TO:", detail::FlagPrompt, detail::Named("ValidateMsgsTo")},
    {0, 'L', "Allow ESC Codes", detail::FlagPrompt, detail::Named("AllowEscCodes")},
    {0, 'M', "Allow Msg Kill", detail::FlagPrompt, detail::Named("AllowMsgKill")},
    {0, 'N', "Is Forum Public?", detail::FlagPrompt, detail::Named("IsForumPublic")},
    {0, 'O', "Del Exp Members", "", detail::Named("DelExpMembers")},
    {0, 'P', "Main Board Files", detail::FlagPrompt, detail::Named("MainBoardFiles")},

    {1, 'A', "Days In Subscription", "", detail::Named("DaysInSubscription")},
    {1, 'B', "Level To Join Forum", detail::LevelPrompt, detail::Named("LevelToJoin")},
    {1, 'C', "Level For Public Uploads", detail::LevelPrompt, detail::Named("LevelPublicUploads")},
    {1, 'D', "Level For Private Uploads", detail::LevelPrompt,
     detail::Named("LevelPrivateUploads")},
    {1, 'E', "Level To Read Private Mail", detail::LevelPrompt,
     detail::Named("LevelReadPrivateMail")},
    {1, 'F', "Level To Read Comments", detail::LevelPrompt, detail::Named("LevelReadComments")},
    {1, 'G', "Max Message Lines",
     "Enter Lines [0-800], [Enter] = No Change : ", detail::Named("MaxMessageLines")},

    {2, 'A', "Additional Time",
     "Enter Additional Time [0-99], [Enter] = No Change : ", detail::Named("AdditionalTime")},
    {2, 'B', "Number Of Bulletins", "Enter Number Of Bulletins [0-99], [Enter] = No Change : ",
     detail::Named("NumberOfBulletins")},
    {2, 'C', "Number Of Directories", "Enter Number Of Directories [0-99], [Enter] = No Change : ",
     detail::Named("NumberOfDirectories")},
    {2, 'D', "Additional Security", "Enter Additional Security [0-99], [Enter] = No Change : ",
     detail::Named("AdditionalSecurity")},
    {2, 'E', "Extend Time By Factor",
     "Enter Time Factor [0-9], [Enter] = No Change : ", detail::Named("ExtendTimeFactor")},
    {2, 'F', "Forum Sysop Level", detail::LevelPrompt, detail::Named("ForumSysopLevel")},
    {2, 'G', "Assistant Sysop Level", detail::LevelPrompt, detail::Named("AssistantSysopLevel")},

    {3, 'A', "Forum Directory Path", detail::PathPrompt, detail::Named("ForumDirPath")},
    {3, 'B', "Quote Character",
     "Enter Quote Character [3 Char Max], [Enter] = No Change : ", detail::Named("QuoteCharacter")},

    {4, 'A', "Gen Directory Path", detail::PathPrompt, detail::Named("GenDirPath")},
    {4, 'B', "Message File Name",
     "Enter Message File Name [8 Chars], [Enter] = No Change : ", detail::Named("MessageFileName")},

    {5, 'A', "Upload Directory Path", detail::PathPrompt, detail::Named("UploadDirPath")},
    {5, 'B', "Subscription Date", "Enter Subscription Date [mm/dd/yy], [Enter] = No Change : ",
     detail::Named("SubscriptionDate")},
};

// The item `item` of `display`, or nullptr when that letter names none there.
constexpr const EditItem* FindItem(int display, char item) {
  for (const EditItem& entry : EditItems) {
    if (entry.display == display && entry.item == item) return &entry;
  }
  return nullptr;
}

// The field listed and edited as `item` in `display`, or nullptr.
constexpr const ForumField* FindField(int display, char item) {
  const EditItem* entry = FindItem(display, item);
  return entry == nullptr ? nullptr : entry->field;
}

// The item that lists and edits `field`, or nullptr (the forum's name is
// the list's own column, no item).
constexpr const EditItem* FindItemOf(const ForumField& field) {
  for (const EditItem& entry : EditItems) {
    if (entry.field == &field) return &entry;
  }
  return nullptr;
}

// The last item letter of a display's legend: P, G or B.
constexpr char LastItemLetter(int display) {
  char last = 0;
  for (const EditItem& entry : EditItems) {
    if (entry.display == display && entry.item > last) last = entry.item;
  }
  return last;
}

}  // namespace quorbis
