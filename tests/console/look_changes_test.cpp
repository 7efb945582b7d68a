#include "console/look_changes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/frame_writer.h"
#include "console/terminfo_controls.h"

namespace quorbis {
namespace {

std::string Csi(const std::string& body) { return "\x1b[" + body; }

// Colour and attribute controls that are SGR sequences, as xterm's.
TerminalControls Sgr() {
  TerminalControls c;
  c.foreground = [](int n) {
    return Csi(n < 8 ? "3" + std::to_string(n) + "m" : "9" + std::to_string(n - 8) + "m");
  };
  c.background = [](int n) {
    return Csi(n < 8 ? "4" + std::to_string(n) + "m" : "10" + std::to_string(n - 8) + "m");
  };
  c.bold = Csi("1m");
  c.blink = Csi("5m");
  c.reverse = Csi("7m");
  c.attributesOff = "\x1b(B" + Csi("m");
  return c;
}

constexpr int kWhite = 7, kBlue = 4, kBlack = 0;
const Look kGrey{kWhite, kBlack};
const Look kBrightOnBlue{kWhite + 8, kBlue};
const Look kBlinking{kWhite, kBlack, false, true};
const Look kBold{kWhite, kBlue, true};

std::string Change(LookChanges& changes, const Look* from, const Look& to) {
  std::string out;
  changes.Append(from, to, out);
  EXPECT_EQ(changes.Cost(from, to), out.size()) << "the cost is what is sent";
  return out;
}

TEST(LookChangesTest, OneSequenceWhereTheControlsAreSgr) {
  const TerminalControls controls = Sgr();
  LookChanges changes(controls);
  EXPECT_TRUE(changes.combined());
  EXPECT_EQ(Change(changes, &kGrey, kBrightOnBlue), Csi("97;44m"));
  EXPECT_EQ(Change(changes, &kGrey, kGrey), "");
  EXPECT_EQ(Change(changes, &kGrey, kBold), Csi("1;44m"));
  // Off only by a reset, which leads the sequence; what attributes-off sends
  // besides its ESC [ m is kept.
  EXPECT_EQ(Change(changes, &kBlinking, kGrey), "\x1b(B" + Csi("0;37;40m"));
  EXPECT_EQ(Change(changes, nullptr, kBold), "\x1b(B" + Csi("0;1;37;44m"));
  EXPECT_EQ(Change(changes, &kBold, Look{}), "\x1b(B" + Csi("m")) << "just the reset";
}

TEST(LookChangesTest, ControlsThatAreNotSgrAreSentAsTheyAre) {
  // A colour control of another form, and an attributes-off with more in it
  // than a reset: each is sent whole, after the combined parameters.
  TerminalControls controls = Sgr();
  controls.foreground = [](int n) { return "\x1b[=" + std::to_string(n) + "F"; };
  LookChanges ownColours(controls);
  EXPECT_EQ(Change(ownColours, &kGrey, kBrightOnBlue), Csi("44m") + "\x1b[=15F");

  controls = Sgr();
  controls.attributesOff = Csi("0;10m");
  LookChanges ownReset(controls);
  EXPECT_FALSE(ownReset.combined());
  EXPECT_EQ(Change(ownReset, &kBlinking, kGrey), Csi("0;10m") + Csi("37;40m"));

  controls = Sgr();
  controls.bold = "\x1b[1m\x1b[2m";  // not one sequence
  LookChanges ownBold(controls);
  EXPECT_FALSE(ownBold.combined());
  EXPECT_EQ(Change(ownBold, &kGrey, kBold), Csi("44m") + "\x1b[1m\x1b[2m");
}

// Derived from the terminal descriptions, not assumed: the four terminal
// types the program is measured on all describe SGR controls, and their
// attributes-off differs in what it sends besides.
TEST(LookChangesTest, TheTerminalTypesDescribeCombinableControls) {
  struct Case {
    const char* term;
    Look to;
    std::string fromBlinking;
  };
  const Case cases[] = {
      {"xterm-256color", kBrightOnBlue, "\x1b(B" + Csi("0;97;44m")},
      {"putty-256color", kBrightOnBlue, Csi("0;97;44m") + "\x0f"},
      {"screen-256color", kBrightOnBlue, Csi("0;97;44m") + "\x0f"},
      {"linux", kBold, Csi("0;1;37;44m") + "\x0f"},
  };
  for (const Case& c : cases) {
    std::optional<TerminalControls> controls = ControlsOfTerminalType(c.term);
    if (!controls) {
      std::printf("terminal type %s is not installed; not checked\n", c.term);
      continue;
    }
    SCOPED_TRACE(c.term);
    LookChanges changes(*controls);
    EXPECT_TRUE(changes.combined());
    EXPECT_EQ(Change(changes, &kBlinking, c.to), c.fromBlinking);
  }
}

}  // namespace
}  // namespace quorbis
