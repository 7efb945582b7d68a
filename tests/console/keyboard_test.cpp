#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "console/memory_terminal.h"
#include "console/terminal.h"

namespace quorbis {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { SetShiftStates(ShiftStates{}); }
  void TearDown() override { SetShiftStates(ShiftStates{}); }
};

TEST_F(KeyboardTest, ShiftStatesRoundTrip) {
  const ShiftStates states{true, false, true, true};
  SetShiftStates(states);
  EXPECT_EQ(GetShiftStates(), states);
}

TEST_F(KeyboardTest, OnlyTheExtendedInsKeyFlipsInsert) {
  SetShiftStates(ShiftStates{false, true, false, true});
  NoteKeyPressed(PcKey::Char(Scan::Ins));  // 'R', not Ins
  NoteKeyPressed(PcKey::Extended(Scan::Del));
  NoteKeyPressed(PcKey::Char(22));
  EXPECT_EQ(GetShiftStates(), (ShiftStates{false, true, false, true}));
  NoteKeyPressed(PcKey::Extended(Scan::Ins));
  EXPECT_EQ(GetShiftStates(), (ShiftStates{true, true, false, true}));
  NoteKeyPressed(PcKey::Extended(Scan::Ins));
  EXPECT_EQ(GetShiftStates(), (ShiftStates{false, true, false, true}));
}

TEST_F(KeyboardTest, ReadKeyShowsScreenBeforeWaitingAndNotesInsBeforeDelivery) {
  MemoryTerminal terminal;
  terminal.Type("a").Press(PcKey::Extended(Scan::Ins));
  Console console(terminal);
  console.screen().Locate(3, 5);
  console.screen().Print("shown");

  EXPECT_EQ(console.ReadKey(), PcKey::Char('a'));
  EXPECT_EQ(terminal.shown().RowText(3).substr(4, 5), "shown");
  EXPECT_EQ(terminal.shown().column(), 10);
  EXPECT_FALSE(GetShiftStates().insert);

  console.screen().Print("!");
  EXPECT_EQ(console.ReadKey(), PcKey::Extended(Scan::Ins));
  EXPECT_TRUE(GetShiftStates().insert);
  EXPECT_EQ(terminal.shown().At(3, 10).character, '!');
  EXPECT_EQ(terminal.keysWaited(), 2);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(KeyboardTest, ExhaustedScriptThrowsInsteadOfBlocking) {
  MemoryTerminal terminal({PcKey::Char(13)});
  Console console(terminal);
  EXPECT_EQ(console.ReadKey(), PcKey::Char(13));
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
}

TEST_F(KeyboardTest, BeepAndPresentReachTheTerminal) {
  MemoryTerminal terminal;
  Console console(terminal);
  console.Beep();
  console.Beep();
  console.screen().Print("x");
  console.Present();
  EXPECT_EQ(terminal.bells(), 2);
  EXPECT_EQ(terminal.shown().At(1, 1).character, 'x');
  EXPECT_EQ(terminal.keysWaited(), 0);
}

}  // namespace
}  // namespace quorbis
