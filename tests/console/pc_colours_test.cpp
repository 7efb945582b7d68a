/*
 * Checks how PC attribute bytes become terminal looks. TerminalColour translates one palette
 * number, the PcColours constructor picks a mode from the terminal's colour and pair counts, and
 * LookOf splits a byte into colours and flags as that mode allows. The mappings are built from
 * plain counts, so no real terminal is involved.
 */
#include "console/pc_colours.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorbis {
namespace {

// curses' colour numbers
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7;
constexpr int kDefault = Look::DefaultColour;

// PC palettes count blue as 1 and red as 4, curses the other way round, so bits 0 and 2 swap while
// green and the brightness bit stay put: PC 3 becomes 6 and PC 9 becomes 12.
TEST(PcColoursTest, PcPaletteOrderBecomesTheTerminals) {
  const int expected[16] = {kBlack,   kBlue,        kGreen,      kCyan,     kRed,       kMagenta,
                            kYellow,  kWhite,       kBlack + 8,  kBlue + 8, kGreen + 8, kCyan + 8,
                            kRed + 8, kMagenta + 8, kYellow + 8, kWhite + 8};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(TerminalColour(pc), expected[pc]) << pc;
}

TEST(PcColoursTest, TheModeFollowsWhatTheTerminalCanShowAtOnce) {
  struct Case {
    int colours, pairs;
    PcColours::Mode mode;
  };
  // Eight foregrounds on eight backgrounds take 64 pairs, so one pair fewer drops to None.
  const Case cases[] = {
      {256, 65536, PcColours::Mode::Sixteen}, {16, 256, PcColours::Mode::Sixteen},
      {16, 128, PcColours::Mode::Eight},  // not 128 pairs beside the default one
      {16, 64, PcColours::Mode::Eight},       {8, 64, PcColours::Mode::Eight},
      {8, 63, PcColours::Mode::None},         {0, 0, PcColours::Mode::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcColours(c.colours, c.pairs).mode(), c.mode) << c.colours << "/" << c.pairs;
  }
}

TEST(PcColoursTest, LooksOfAttributes) {
  struct Case {
    PcColours::Mode mode;
    uint8_t attribute;
    Look look;
  };
  // In mode Eight the foreground's brightness bit turns into bold, so 0x0B is bold cyan. In mode
  // None the background of 0x1F shows as reverse, while 0x8E has only the blink bit in its high
  // digit and is not reversed.
  const Case cases[] = {
      {PcColours::Mode::Sixteen, 0x01, {kBlue, kBlack}},
      {PcColours::Mode::Sixteen, 0x06, {kYellow, kBlack}},  // brown
      {PcColours::Mode::Sixteen, 0x0B, {kCyan + 8, kBlack}},
      {PcColours::Mode::Sixteen, 0x4F, {kWhite + 8, kRed}},
      {PcColours::Mode::Sixteen, 0x91, {kBlue, kBlue, false, true}},  // bit 7 blinks
      {PcColours::Mode::Sixteen, 0x00, {kBlack, kBlack}},  // black is a colour, not the default
      {PcColours::Mode::Eight, 0x0B, {kCyan, kBlack, true}},
      {PcColours::Mode::Eight, 0x07, {kWhite, kBlack}},
      {PcColours::Mode::Eight, 0x16, {kYellow, kBlue}},
      {PcColours::Mode::Eight, 0xF8, {kBlack, kWhite, true, true}},
      {PcColours::Mode::None, 0x07, {kDefault, kDefault}},
      {PcColours::Mode::None, 0x1F, {kDefault, kDefault, true, false, true}},
      {PcColours::Mode::None, 0x8E, {kDefault, kDefault, true, true, false}},
  };
  for (const Case& c : cases) {
    const int colours = c.mode == PcColours::Mode::Sixteen ? 256
                        : c.mode == PcColours::Mode::Eight ? 8
                                                           : 0;
    // The pair count works out at 2048 for 256 colours and 64 for 8, enough for the wanted mode.
    const Look look = PcColours(colours, colours == 0 ? 0 : 64 * (colours / 8)).LookOf(c.attribute);
    EXPECT_EQ(look, c.look) << "attribute " << int(c.attribute) << " in mode " << int(c.mode);
  }
}

TEST(PcColoursTest, EveryAttributeHasItsOwnLookWhereTheTerminalHasTheColours) {
  for (auto [colours, pairs] : {std::pair{256, 65536}, std::pair{8, 64}}) {
    PcColours mapping(colours, pairs);
    for (int a = 0; a < 256; ++a) {
      const Look look = mapping.LookOf(static_cast<uint8_t>(a));
      EXPECT_GE(look.foreground, 0) << "never the terminal's default colour";
      EXPECT_GE(look.background, 0);
      // Comparing with lower bytes only still covers each pair of attributes once.
      for (int b = 0; b < a; ++b) {
        EXPECT_FALSE(mapping.LookOf(static_cast<uint8_t>(b)) == look) << a << " and " << b;
      }
    }
  }
}

}  // namespace
}  // namespace quorbis
