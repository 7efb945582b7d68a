#include "tools/commands/name_suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/forum_record.h"

namespace quorbis {
namespace {

// The names a mistyped field name gets: abbreviations and typos alike, the
// nearest first, at most three, none for a name nothing comes near.
TEST(NearestNames, FindsAbbreviationsAndTyposOfFieldNames) {
  const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
      {"MaxMsgLines", {"MaxMessageLines"}},
      {"maxmsglines", {"MaxMessageLines"}},
      {"NetForm", {"NetForum"}},
      {"AlowHandles", {"AllowHandles"}},
      {"ForumDir", {"ForumDirPath"}},
      {"Allow", {"AllowHandles", "AllowMsgKill", "AllowEscCodes"}},
      {"LvlToJoin", {"LevelToJoin"}},
      {"QuoteChar", {"QuoteCharacter"}},
      {"Colour", {}},
      {"Number", {"NumberOfBulletins", "NumberOfDirectories"}},
      {"x", {}},
      {"", {}},
  };
  std::vector<std::string_view> names;
  for (const ForumField& field : ForumFields) names.push_back(field.name);
  for (const auto& [typed, expected] : cases) {
    EXPECT_EQ(NearestNames(typed, names), expected) << typed;
  }
  EXPECT_EQ(FieldNameHint("Numbr", true),
            "; did you mean Number, NumberOfBulletins or NumberOfDirectories?");
  EXPECT_EQ(FieldNameHint("Allow", false),
            "; did you mean AllowHandles, AllowMsgKill or AllowEscCodes?");
  EXPECT_EQ(FieldNameHint("Colour", true), "");
}

}  // namespace
}  // namespace quorbis
