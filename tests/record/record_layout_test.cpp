/*
 * Holds the table of forum fields and the functions that store into a record to one layout. The
 * table is checked first, for covering every byte once and for input limits that fit the storage;
 * then each kind of store is compared byte for byte with what it should leave. Stores check the
 * field's kind and the record's length before they write, so a refused one changes nothing.
 */
#include "record/forum_record.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "record/encoding.h"
#include "support/char_class.h"

namespace quorbis {
namespace {

using namespace std::string_view_literals;

TEST(RecordLayout, FieldsAndReservedBytesTileTheRecordOnce) {
  std::vector<int> owner(RecordSize, 0);
  std::set<std::string_view> names;
  // Below any offset, so that a first field at 0 passes.
  int previousOffset = -1;
  for (const ForumField& field : ForumFields) {
    EXPECT_TRUE(names.insert(field.name).second) << "two fields named " << field.name;
    EXPECT_GT(field.offset, previousOffset) << field.name << " out of record order";
    previousOffset = field.offset;
    // The bound at RecordSize keeps a field that runs too far from counting outside the vector.
    for (int i = field.offset; i < field.offset + field.size && i < RecordSize; ++i) ++owner[i];
    // A text takes its width and a closing NUL: width 3 makes 4 bytes.
    const int expectedSize = IsTextKind(field.kind) ? field.width + 1 : 2;
    EXPECT_EQ(field.size, expectedSize) << field.name;
  }
  for (int i = ReservedOffset; i < ReservedOffset + ReservedSize; ++i) ++owner[i];
  // 0 here means a gap, 2 an overlap.
  for (int i = 0; i < RecordSize; ++i) EXPECT_EQ(owner[i], 1) << "byte " << i;
}

TEST(RecordLayout, EveryTypedValueFitsItsField) {
  std::vector<std::string_view> fixed;
  for (const ForumField& field : ForumFields) {
    if (!field.changeable) {
      fixed.push_back(field.name);
      continue;
    }
    switch (field.kind) {
      case FieldKind::Integer: {
        // The largest number the value field can hold must fit 16 bits.
        int largestTyped = 1;
        // Ends one above the largest number that can be typed: four digits give 10000, so 9999
        // fits, while five would allow 99999, beyond a signed 16-bit value.
        for (int i = 0; i < field.inputWidth; ++i) largestTyped *= 10;
        EXPECT_LT(largestTyped - 1, 32768) << field.name;
        EXPECT_LE(field.bound, largestTyped - 1) << field.name;
        EXPECT_EQ(field.classMask, ClassDigit) << field.name << ": digits only";
        break;
      }
      case FieldKind::Flag: EXPECT_EQ(field.inputWidth, 1) << field.name; break;
      default: EXPECT_EQ(field.inputWidth, field.width) << field.name; break;
    }
    // No bit above the lowest three may be set.
    EXPECT_EQ(field.classMask & ~7, 0) << field.name << ": only letters, digits and symbols";
  }
  EXPECT_EQ(fixed,
            (std::vector<std::string_view>{"ForumName", "DelExpMembers", "DaysInSubscription"}));
}

TEST(RecordLayout, StoresWriteOnlyTheFieldInItsEncoding) {
  struct Case {
    const char* field;
    void (*store)(std::string&, const ForumField&);
    std::string_view bytes;
  };
  // Short texts are padded with blanks and long ones cut to the width, TOOLONGNAME to TOOLONGN,
  // before the NUL. Integers go low byte first: 800 is 0x0320, stored as 20 03.
  const Case cases[] = {
      {"QuoteCharacter", [](std::string& r, const ForumField& f) { StoreText(r, f, "'"); },
       "'  \0"sv},
      {"MessageFileName",
       [](std::string& r, const ForumField& f) { StoreText(r, f, "TOOLONGNAME"); }, "TOOLONGN\0"sv},
      {"SubscriptionDate", [](std::string& r, const ForumField& f) { StoreText(r, f, "12/31/95"); },
       "12/31/95\0"sv},
      {"AllowHandles", [](std::string& r, const ForumField& f) { StoreFlag(r, f, 'y'); }, "y\0"sv},
      {"MaxMessageLines", [](std::string& r, const ForumField& f) { StoreInteger(r, f, 800); },
       "\x20\x03"sv},
      {"AssistantSysopLevel",
       [](std::string& r, const ForumField& f) { StoreInteger(r, f, 0xFFFF); }, "\xFF\xFF"sv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const ForumField& field = *FindFieldNamed(c.field);
    // A filler that no store here writes, so a stray blank or NUL beside the field shows up.
    const std::string before(RecordSize, '\xA5');
    std::string record = before;
    c.store(record, field);
    std::string expected = before;
    expected.replace(static_cast<size_t>(field.offset), c.bytes.size(), c.bytes);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(FieldBytes(field, record), c.bytes);
  }
}

TEST(RecordLayout, StoresRefuseTheWrongKindAndAShortRecord) {
  std::string record(RecordSize, '\0');
  EXPECT_THROW(StoreFlag(record, *FindFieldNamed("LevelToJoin"), 'Y'), std::invalid_argument);
  EXPECT_THROW(StoreInteger(record, *FindFieldNamed("AutoReJoin"), 1), std::invalid_argument);
  EXPECT_THROW(StoreText(record, *FindFieldNamed("NetForum"), "Y"), std::invalid_argument);
  EXPECT_EQ(record, std::string(RecordSize, '\0'));
  std::string shortRecord(RecordSize - 1, '\0');
  EXPECT_THROW(StoreInteger(shortRecord, *FindFieldNamed("AssistantSysopLevel"), 1),
               std::out_of_range);
  // ForumName lies wholly within the shorter record, yet it is refused: the length of the whole
  // record counts, not the field's end.
  EXPECT_THROW(FieldBytes(*FindFieldNamed("ForumName"), shortRecord), std::out_of_range);
}

TEST(RecordLayout, LittleEndianAndPaddedTexts) {
  EXPECT_EQ(ReadUint16("\x00\x02"sv, 0), 512);
  // Read from offset 1: 4 + 1 * 256 = 260.
  EXPECT_EQ(ReadUint16("x\x04\x01"sv, 1), 260);
  EXPECT_EQ(ReadUint16("\xFF\xFF"sv, 0), 0xFFFF);
  EXPECT_THROW(ReadUint16("\x01"sv, 0), std::out_of_range);
  EXPECT_EQ(Uint16Bytes(260), "\x04\x01"sv);
  EXPECT_EQ(PaddedText("FORUM", 8), "FORUM   ");
  EXPECT_EQ(PaddedText("C:\\ORV\\MSGS", 6), "C:\\ORV");
  EXPECT_EQ(TextFieldBytes("", 3), "   \0"sv);
  EXPECT_EQ(FlagBytes('N'), "N\0"sv);
  EXPECT_EQ(RecordOffset(1), 0);
  // Records are numbered from 1 and take 213 bytes each, so the last number has 65534 records
  // before it.
  EXPECT_EQ(RecordOffset(65535), 65534LL * 213);
}

}  // namespace
}  // namespace quorbis
