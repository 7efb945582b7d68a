#include "record/field_views.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "record/encoding.h"
#include "record/value_pass.h"
#include "support/cp437.h"
#include "support/text.h"
#include "support/utf8.h"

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
  struct NoFrame {
    static char* Before(size_t, char* out) { return out; }
    static char* After(size_t, char*, char* end) { return end; }
  } frame;
  char room[4096];
  EXPECT_THROW(WriteValueViews(room, shortRecord, frame), std::out_of_range);
}

// The value view by its definition, glyph by glyph and number by number, to
// hold the fast ways of making it to.
std::string DefinedView(const ForumField& field, std::string_view record) {
  const std::string_view stored = record.substr(static_cast<size_t>(field.offset));
  if (field.kind == FieldKind::Integer) {
    return std::to_string(static_cast<int16_t>(ReadUint16(stored, 0)));
  }
  std::string view;
  for (const char byte : TrimTrailingPadding(stored.substr(0, static_cast<size_t>(field.width)))) {
    AppendUtf8(view, cp437::ToUnicode(static_cast<uint8_t>(byte)));
  }
  return view;
}

// Every view of a record as the one-pass writer makes them, each in its own
// place, the frame's marks around it left where the pass put them.
std::string Mark(size_t field) {
  std::string mark = "<";
  mark += std::to_string(field);
  mark += '>';
  return mark;
}

std::vector<std::string> ViewsInOnePass(std::string_view record) {
  struct Frame {
    std::vector<std::string> views;
    std::vector<bool> marksKept;
    char* Before(size_t field, char* out) {
      // Text of the frame's own before each view, as a writer puts its separators.
      const std::string mark = Mark(field);
      mark.copy(out, mark.size());
      return out + mark.size();
    }
    char* After(size_t field, char* view, char* end) {
      views.emplace_back(view, end);
      const std::string mark = Mark(field);
      marksKept.push_back(std::string_view(view - mark.size(), mark.size()) == mark);
      return end;
    }
  } frame;
  std::vector<char> room(4096, '\xEE');
  char* end = WriteValueViews(room.data(), record, frame);
  EXPECT_LE(end - room.data(), 4096);
  for (size_t i = 0; i < frame.marksKept.size(); ++i) {
    EXPECT_TRUE(frame.marksKept[i])
        << "the view of field " << i << " overwrote what came before it";
  }
  return frame.views;
}

// Records of random bytes, drawn mostly from those a trim or a glyph or a
// writer's quoting looks at: padding, letters, commas, quotes, controls and
// bytes of three-byte glyphs. Both ways of making the views give the
// defined text for every field.
TEST(FieldViews, TheFastWaysGiveTheDefinedViewOfEveryFieldForAnyBytes) {
  std::mt19937 random(15);
  const char alphabet[] = {' ',  '\0',   'A',    'z',    ',',    '"',    '\\', '\n', '\r',
                           '\t', '\x7F', '\x82', '\xB3', '\xFF', '\x01', '0',  '-'};
  std::vector<std::string> records;
  for (int n = 0; n < 3000; ++n) {
    std::string record(RecordSize, '\0');
    for (char& byte : record) {
      byte = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % sizeof alphabet];
    }
    // Runs of padding of every length at the end of the texts, as most have.
    for (const ForumField& field : ForumFields) {
      if (field.kind == FieldKind::Integer) continue;
      const size_t width = static_cast<size_t>(field.width);
      const size_t pad = random() % (width + 1);
      for (size_t i = width - pad; i < width; ++i) {
        record[static_cast<size_t>(field.offset) + i] = random() % 2 == 0 ? ' ' : '\0';
      }
    }
    records.push_back(std::move(record));
  }
  // And every byte as the whole of each field.
  for (int byte = 0; byte < 256; ++byte) records.emplace_back(RecordSize, static_cast<char>(byte));

  RecordValueViews kept;
  for (const std::string& record : records) {
    const std::vector<std::string> views = ViewsInOnePass(record);
    kept.Make(record);
    ASSERT_EQ(views.size(), std::size(ForumFields));
    std::string joined = views[0];
    for (size_t i = 1; i < views.size(); ++i) joined += "," + views[i];
    ASSERT_EQ(kept.Joined(), joined);
    for (size_t i = 0; i < views.size(); ++i) {
      const ForumField& field = ForumFields[i];
      const std::string defined = DefinedView(field, record);
      ASSERT_EQ(ValueView(field, record), defined) << field.name;
      ASSERT_EQ(views[i], defined) << field.name;
      ASSERT_EQ(kept[i], defined) << field.name;
      // Nothing is written past the room the field's view is given.
      std::string room(128, '\xEE');
      ASSERT_LE(ValueViewRoom(field), room.size());
      char* end = WriteValueView(room.data(), field, record);
      ASSERT_EQ(std::string(room.data(), end), defined) << field.name;
      ASSERT_EQ(room.find_first_not_of('\xEE', ValueViewRoom(field)), std::string::npos)
          << field.name;
    }
  }
}

}  // namespace
}  // namespace quorbis
