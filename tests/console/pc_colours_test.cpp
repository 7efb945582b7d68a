#include "console/pc_colours.h"

#include <gtest/gtest.h>

#include <set>

namespace quorbis {
namespace {

// curses' colour numbers
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7;

TEST(PcColoursTest, PcPaletteOrderBecomesTheTerminals) {
  const int expected[16] = {kBlack,    kBlue,     kGreen,    kCyan,      kRed,      kMagenta,
                            kYellow,   kWhite,    kBlack + 8, kBlue + 8, kGreen + 8, kCyan + 8,
                            kRed + 8,  kMagenta + 8, kYellow + 8, kWhite + 8};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(TerminalColour(pc), expected[pc]) << pc;
}

// The colours a look stands for, resolved through the pairs.
struct Shown {
  int foreground, background;
  bool bold, blink;
  bool operator==(const Shown&) const = default;
};

Shown Resolve(const PcColours& colours, uint8_t attribute) {
  CellLook look = colours.Look(attribute);
  for (const ColourPair& pair : colours.Pairs()) {
    if (pair.number == look.pair) return {pair.foreground, pair.background, look.bold, look.blink};
  }
  ADD_FAILURE() << "attribute " << int(attribute) << " uses undefined pair " << look.pair;
  return {};
}

TEST(PcColoursTest, SixteenColoursUseBrightForegrounds) {
  PcColours colours(256, 65536);
  ASSERT_EQ(colours.mode(), PcColours::Mode::Sixteen);
  EXPECT_EQ(Resolve(colours, 0x01), (Shown{kBlue, kBlack, false, false}));
  EXPECT_EQ(Resolve(colours, 0x06), (Shown{kYellow, kBlack, false, false})) << "brown";
  EXPECT_EQ(Resolve(colours, 0x0B), (Shown{kCyan + 8, kBlack, false, false})) << "light cyan";
  EXPECT_EQ(Resolve(colours, 0x4F), (Shown{kWhite + 8, kRed, false, false}));
  EXPECT_EQ(Resolve(colours, 0x91), (Shown{kBlue, kBlue, false, true})) << "bit 7 blinks";
  EXPECT_EQ(Resolve(colours, 0x00), (Shown{kBlack, kBlack, false, false}));
}

TEST(PcColoursTest, EightColoursUseBoldForBrightForegrounds) {
  PcColours colours(8, 64);
  ASSERT_EQ(colours.mode(), PcColours::Mode::Eight);
  EXPECT_EQ(Resolve(colours, 0x0B), (Shown{kCyan, kBlack, true, false}));
  EXPECT_EQ(Resolve(colours, 0x07), (Shown{kWhite, kBlack, false, false}));
  EXPECT_EQ(Resolve(colours, 0x0F), (Shown{kWhite, kBlack, true, false}));
  EXPECT_EQ(Resolve(colours, 0x00), (Shown{kBlack, kBlack, false, false}));
  EXPECT_EQ(Resolve(colours, 0x16), (Shown{kYellow, kBlue, false, false}));
  EXPECT_EQ(Resolve(colours, 0xF8), (Shown{kBlack, kWhite, true, true}));
}

TEST(PcColoursTest, PairsAreDistinctAndFitTheTerminal) {
  struct Terminal {
    int colours, pairs;
    size_t defined;
    int lowest, highest;
  };
  for (const Terminal& t : {Terminal{256, 65536, 128, 1, 128}, Terminal{16, 256, 128, 1, 128},
                            Terminal{8, 64, 64, 0, 63}, Terminal{16, 64, 64, 0, 63}}) {
    PcColours colours(t.colours, t.pairs);
    std::set<int> numbers;
    std::set<std::pair<int, int>> combinations;
    for (const ColourPair& pair : colours.Pairs()) {
      numbers.insert(pair.number);
      combinations.insert({pair.foreground, pair.background});
      EXPECT_GE(pair.foreground, 0) << "never the terminal's default colour";
      EXPECT_GE(pair.background, 0);
    }
    EXPECT_EQ(numbers.size(), t.defined) << t.colours;
    EXPECT_EQ(combinations.size(), t.defined) << t.colours;
    EXPECT_EQ(*numbers.begin(), t.lowest) << t.colours;
    EXPECT_EQ(*numbers.rbegin(), t.highest) << t.colours;
    // Every attribute byte resolves to one of them.
    for (int attribute = 0; attribute < 256; ++attribute) {
      EXPECT_TRUE(numbers.count(colours.Look(static_cast<uint8_t>(attribute)).pair)) << attribute;
    }
  }
}

TEST(PcColoursTest, WithoutColoursTheTextStillShows) {
  PcColours colours(0, 0);
  ASSERT_EQ(colours.mode(), PcColours::Mode::None);
  EXPECT_TRUE(colours.Pairs().empty());
  EXPECT_EQ(colours.Look(0x07), (CellLook{0, false, false, false}));
  EXPECT_EQ(colours.Look(0x1F), (CellLook{0, true, false, true}));
  EXPECT_EQ(colours.Look(0x8E), (CellLook{0, true, true, false}));
}

}  // namespace
}  // namespace quorbis
