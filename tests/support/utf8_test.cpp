#include "support/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorbis {
namespace {

TEST(FindInvalidUtf8, NamesTheFirstByteThatIsNotPartOfACharacter) {
  const std::pair<std::string_view, std::optional<size_t>> cases[] = {
      {"", std::nullopt},
      {"plain ASCII", std::nullopt},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", std::nullopt},  // two, three, four bytes
      {"\xED\x9F\xBF\xEE\x80\x80", std::nullopt},                // U+D7FF, U+E000 round a surrogate
      {"\xF4\x8F\xBF\xBF", std::nullopt},                        // U+10FFFF, the last
      {"ab\x80", 2},                                             // a continuation without a lead
      {"\xC0\xAF", 0},                                           // overlong '/'
      {"\xC1\xBF", 0},
      {"a\xE0\x80\xAF", 1},     // overlong in three bytes
      {"\xF0\x80\x80\xAF", 0},  // and in four
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
      {"ab\xE2\x82", 2},     // cut off at the end
      {"\xC3\xA9\xE2(", 2},  // cut off by the next character
      {"\xE2\x82\xAC\xE2\x82x", 3},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(FindInvalidUtf8(text), expected) << ::testing::PrintToString(std::string(text));
  }
}

TEST(AppendUtf8, WritesEveryLengthAtItsBoundaries) {
  const std::pair<char32_t, std::string_view> cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [code, bytes] : cases) {
    std::string out;
    AppendUtf8(out, code);
    EXPECT_EQ(out, bytes) << static_cast<uint32_t>(code);
    EXPECT_EQ(FindInvalidUtf8(out), std::nullopt);
    // And read back, after a byte of something else.
    const std::string text = "x" + out;
    char32_t decoded = 0;
    EXPECT_EQ(DecodeUtf8(text, 1, decoded), bytes.size()) << static_cast<uint32_t>(code);
    EXPECT_EQ(decoded, code);
  }
}

TEST(DecodeUtf8, FindsNoCharacterWhereNoneBegins) {
  const std::string_view cases[] = {"\x80",     "\xC0\xAF",  "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                    "\xE2\x82", "\xE2\x82x", "\xFF",         ""};
  for (const std::string_view text : cases) {
    char32_t decoded = U'?';
    EXPECT_EQ(DecodeUtf8(text, 0, decoded), 0u) << ::testing::PrintToString(std::string(text));
    EXPECT_EQ(decoded, U'?');
  }
}

}  // namespace
}  // namespace quorbis
