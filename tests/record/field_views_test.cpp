#include "record/field_views.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "record/encoding.h"

namespace quorbis {
namespace {

using namespace std::string_view_literals;

const ForumField& Field(std::string_view name) {
  const ForumField* field = FindFieldNamed(name);
  if (field == nullptr) throw std::invalid_argument(std::string(name));
  return *field;
}

// A record the way an older tool or a careless hand may leave it.
std::string OddRecord() {
  std::string record(RecordSize, '\xA5');
  // Bytes laid over a field emptied first.
  auto raw = [&](std::string_view name, std::string_view bytes) {
    if (IsTextKind(Field(name).kind)) StoreText(record, Field(name), "");
    record.replace(static_cast<size_t>(Field(name).offset), bytes.size(), bytes);
  };
  StoreText(record, Field("ForumName"), "Caf\x82 Soci\x82t\x82");
  raw("ForumDirPath", "C:\\ORV\0MSGS\x01"sv);
  StoreText(record, Field("GenDirPath"), "c:\\orv\\gen");
  StoreText(record, Field("UploadDirPath"), "");
  raw("MessageFileName", "MAIN\0\0\0\0\0"sv);
  raw("QuoteCharacter", ">\0 \0"sv);
  StoreText(record, Field("SubscriptionDate"), "12/31/95");
  StoreFlag(record, Field("KeepUploadsPrivate"), 'Y');
  StoreFlag(record, Field("AllowHandles"), 'y');
  StoreFlag(record, Field("NetForum"), '?');
  raw("AutoReJoin", "\0\0"sv);
  raw("ShowNewsIfNew", "\x82\0"sv);
  StoreInteger(record, Field("MaxMessageLines"), 1000);
  StoreInteger(record, Field("LevelToJoin"), 0xFFFF);
  raw("LevelPublicUploads", "\x00\x02"sv);
  StoreInteger(record, Field("LevelPrivateUploads"), 260);
  StoreInteger(record, Field("AdditionalTime"), 5);
  StoreInteger(record, Field("ForumSysopLevel"), 0x8000);
  StoreInteger(record, Field("AssistantSysopLevel"), 0);
  return record;
}

TEST(FieldViews, ListShowsStoredBytesAndExportShowsDecodedValues) {
  struct Case {
    const char* field;
    std::string_view list;   // PC bytes
    std::string_view value;  // UTF-8
  };
  const Case cases[] = {
      {"ForumName", "Caf\x82 Soci\x82t\x82        ", "Caf\u00E9 Soci\u00E9t\u00E9"},
      // A NUL inside a text is listed as stored and exported as the blank it shows as.
      {"ForumDirPath", "C:\\ORV\0MSGS\x01                  "sv, "C:\\ORV MSGS\u263A"},
      {"GenDirPath", "c:\\orv\\gen                    ", "c:\\orv\\gen"},
      {"UploadDirPath", "                              ", ""},
      {"MessageFileName", "MAIN\0\0\0\0"sv, "MAIN"},
      {"QuoteCharacter", ">\0 "sv, ">"},
      {"SubscriptionDate", "12/31/95", "12/31/95"},
      {"KeepUploadsPrivate", "Y", "Y"},
      {"AllowHandles", "y", "y"},
      {"NetForum", "?", "?"},
      {"AutoReJoin", "\0"sv, ""},
      {"ShowNewsIfNew", "\x82", "\u00E9"},
      {"MaxMessageLines", "000", "1000"},
      {"LevelToJoin", " -1", "-1"},
      {"LevelPublicUploads", "512", "512"},
      {"LevelPrivateUploads", "260", "260"},
      {"AdditionalTime", "  5", "5"},
      {"ForumSysopLevel", "768", "-32768"},
      {"AssistantSysopLevel", "  0", "0"},
  };
  const std::string record = OddRecord();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(ListView(Field(c.field), record), c.list);
    EXPECT_EQ(ValueView(Field(c.field), record), c.value);
  }
}

TEST(FieldViews, OnlyTheExportedFormItselfIsNoChange) {
  const std::string record = OddRecord();
  for (const ForumField& field : ForumFields) {
    EXPECT_TRUE(EqualsValueView(field, record, ValueView(field, record))) << field.name;
  }
  // A path stored in lower case stays as it is unless the value differs.
  EXPECT_FALSE(EqualsValueView(Field("GenDirPath"), record, "C:\\ORV\\GEN"));
  EXPECT_FALSE(EqualsValueView(Field("AllowHandles"), record, "Y"));
  EXPECT_FALSE(EqualsValueView(Field("MaxMessageLines"), record, "01000"));
  EXPECT_FALSE(EqualsValueView(Field("QuoteCharacter"), record, "> "));
}

// EqualsValueView compares without making the view: it must agree with the
// view for every byte a field can hold and every near miss of a value.
TEST(FieldViews, TheComparisonAgreesWithTheViewForEveryByte) {
  const ForumField& quote = Field("QuoteCharacter");
  const ForumField& name = Field("ForumName");
  for (int byte = 0; byte < 256; ++byte) {
    std::string record = OddRecord();
    record[static_cast<size_t>(quote.offset) + 1] = static_cast<char>(byte);
    record[static_cast<size_t>(name.offset) + 19] = static_cast<char>(byte);
    for (const ForumField* field : {&quote, &name}) {
      const std::string view = ValueView(*field, record);
      const std::string misses[] = {
          view,           view + " ", view + "x",
          view.substr(1), "x" + view, view.substr(0, view.size() > 0 ? view.size() - 1 : 0),
          "\xE2\x98\xBA", ""};
      for (const std::string& value : misses) {
        EXPECT_EQ(EqualsValueView(*field, record, value), value == view)
            << field->name << " byte " << byte << " value " << ::testing::PrintToString(value);
      }
    }
  }
}

TEST(FieldViews, AShortRecordIsRefused) {
  const std::string shortRecord(RecordSize - 1, ' ');
  EXPECT_THROW(ListView(Field("AssistantSysopLevel"), shortRecord), std::out_of_range);
  EXPECT_THROW(ValueView(Field("ForumName"), shortRecord), std::out_of_range);
}

}  // namespace
}  // namespace quorbis
