#include "support/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbis {
namespace {

TEST(Printable, EscapesWhatCouldActOnATerminalAndNothingElse) {
  // The row with a zero byte states its length, 3, because a view built from the bare literal
  // would end after the a.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"C:\\ORV\\MSGS \"Pascal\"", "C:\\ORV\\MSGS \"Pascal\""},
      {"caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},
      {"ab\x1B[2J", "ab\\u001B[2J"},
      {"tab\there", "tab\\u0009here"},
      {"\x7F", "\\u007F"},
      {"\xC2\x9Bm", "\\u009Bm"},  // C1 CSI, as UTF-8
      {"\xC2\xA0", "\xC2\xA0"},   // U+00A0 is no control
      {"\xFF!", "\\xFF!"},
      {"\xE2\x82", "\\xE2\\x82"},
      {std::string_view("a\0b", 3), "a\\u0000b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Printable(text), expected);
}

TEST(Printable, CutsAfterTheGivenNumberOfCharacters) {
  const struct {
    std::string_view text;
    size_t max;
    std::string_view expected;
  } cases[] = {
      {"xterm", 5, "xterm"},
      {"xterm!", 5, "xterm..."},
      {"\x1B]2;OWNED\x07", 3, "\\u001B]2..."},  // an escaped character counts as one
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9..."},
      {"\xFF\xFF", 1, "\\xFF..."},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.text, c.max), c.expected) << Printable(c.text);
}

TEST(Quoted, CutsLongTextsByCharactersAndEscapesTheQuotesInside) {
  EXPECT_EQ(Quoted("Pascal"), "\"Pascal\"");
  EXPECT_EQ(Quoted("A\"B"), "\"A\\\"B\"");
  EXPECT_EQ(Quoted("\"\x1B"), "\"\\\"\\u001B\"");
  EXPECT_EQ(Quoted(std::string(40, 'x')), "\"" + std::string(40, 'x') + "\"");
  // Without a limit argument 40 characters fit and the 41st is cut; the dots then follow the
  // closing quote.
  EXPECT_EQ(Quoted(std::string(41, 'x')), "\"" + std::string(40, 'x') + "\"...");
  std::string accents;
  // These are 80 bytes but 40 characters, so nothing is cut.
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(Quoted(accents), "\"" + accents + "\"");
  EXPECT_EQ(Quoted("abc", 2), "\"ab\"...");
}

}  // namespace
}  // namespace quorbis
