/*
 * Pins the class of character codes at the edges of each range, then checks that a mask admits a
 * code only when it includes that code's class.
 */
#include "support/char_class.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorbis {
namespace {

TEST(CharacterClasses, EachClassEndsWhereItsNeighbourBegins) {
  const std::pair<uint8_t, int> boundaries[] = {
      {0, ClassControl},  {31, ClassControl},  {' ', ClassSpace},  {'!', ClassSymbol},
      {'/', ClassSymbol}, {'0', ClassDigit},   {'9', ClassDigit},  {':', ClassSymbol},
      {'@', ClassSymbol}, {'A', ClassLetter},  {'Z', ClassLetter}, {'[', ClassSymbol},
      {'`', ClassSymbol}, {'a', ClassLetter},  {'z', ClassLetter}, {'{', ClassSymbol},
      {'~', ClassSymbol}, {127, ClassControl}, {128, ClassHigh},   {255, ClassHigh},
  };
  // The cast prints a failing code as a number; a uint8_t would be streamed as a raw character.
  for (auto [code, cls] : boundaries) EXPECT_EQ(CharClass(code), cls) << int(code);
}

TEST(CharacterClasses, AMaskAddsClassesUpAndOnlyItsLowEightBitsCount) {
  EXPECT_TRUE(Typable('a', ClassLetter | ClassSymbol));
  EXPECT_TRUE(Typable('>', ClassLetter | ClassSymbol));
  EXPECT_FALSE(Typable('1', ClassLetter | ClassSymbol));
  EXPECT_FALSE(Typable(' ', ClassLetter | ClassDigit | ClassSymbol));
  // 256 is bit 8, outside the low eight, so this mask amounts to ClassLetter and the next one to
  // no class.
  EXPECT_TRUE(Typable('a', 256 | ClassLetter));
  EXPECT_FALSE(Typable('a', 256));
}

}  // namespace
}  // namespace quorbis
