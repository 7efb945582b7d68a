/*
 * Checks the error text lookup by sample codes and by a sweep over all 256 values of the low byte.
 */
#include "support/error_text.h"

#include <gtest/gtest.h>

namespace quorbis {
namespace {

TEST(ErrorText, LooksUpTheLowByteAndFallsBackToUnknown) {
  // 258 is 0x102, so its low byte 2 finds the same text as code 2; -1 has the low byte 255, which
  // has no entry.
  const std::pair<int, std::string_view> cases[] = {
      {0, "No error"},
      {2, "File not found"},
      {5, "Access denied (file access conflict or 'read only')"},
      {31, "General failure"},
      {60, "Incompatible remote adapt"},
      {70, "Temporary pause..."},
      {88, "Net write fault"},
      {14, "Unknown error"},
      {40, "Unknown error"},
      {75, "Unknown error"},
      {200, "Unknown error"},
      {255, "Unknown error"},
      {258, "File not found"},
      {-1, "Unknown error"},
  };
  for (auto [code, text] : cases) EXPECT_EQ(ErrorText(code), text) << code;
}

TEST(ErrorText, EveryCodeHasATextOfAtMostFiftyOneCharacters) {
  int withEntry = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string_view text = ErrorText(code);
    EXPECT_FALSE(text.empty());
    // The text for code 5 is exactly 51 characters long, so the bound is reached.
    EXPECT_LE(text.size(), 51u);
    EXPECT_EQ(text.find("  "), std::string_view::npos);
    if (text != "Unknown error") ++withEntry;
  }
  // Adding or removing a text changes this count.
  EXPECT_EQ(withEntry, 67);
}

}  // namespace
}  // namespace quorbis
