/*
 * Puts a Console on top of a MemoryTerminal, which replays queued keys and keeps the last screen
 * it was shown, and checks how toggle states, key reads, screen output and bells meet. The first
 * tests feed a Keyboard directly; the others go through the console and compare its keyboard state
 * with what the terminal recorded. Keys must be queued before the ReadKey that takes them, since
 * an empty queue throws.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "console/memory_terminal.h"
#include "console/terminal.h"

namespace quorbis {
namespace {

TEST(Keyboard, ShiftStatesRoundTrip) {
  Keyboard keyboard;
  EXPECT_EQ(keyboard.shiftStates(), ShiftStates{});
  const ShiftStates states{true, false, true, true};
  keyboard.SetShiftStates(states);
  EXPECT_EQ(keyboard.shiftStates(), states);
}

TEST(Keyboard, OnlyTheExtendedInsKeyFlipsInsert) {
  Keyboard keyboard;
  keyboard.SetShiftStates(ShiftStates{false, true, false, true});
  keyboard.NoteKeyPressed(PcKey::Char(Scan::Ins));  // 'R', not Ins
  keyboard.NoteKeyPressed(PcKey::Extended(Scan::Del));
  // Code 22 is Ctrl-V, which the line editor takes as an insert switch; the keyboard by itself
  // must not react to it.
  keyboard.NoteKeyPressed(PcKey::Char(22));
  EXPECT_EQ(keyboard.shiftStates(), (ShiftStates{false, true, false, true}));
  keyboard.NoteKeyPressed(PcKey::Extended(Scan::Ins));
  EXPECT_EQ(keyboard.shiftStates(), (ShiftStates{true, true, false, true}));
  keyboard.NoteKeyPressed(PcKey::Extended(Scan::Ins));
  EXPECT_EQ(keyboard.shiftStates(), (ShiftStates{false, true, false, true}));
}

TEST(Keyboard, ReadKeyShowsScreenBeforeWaitingAndNotesInsBeforeDelivery) {
  MemoryTerminal terminal;
  terminal.Type("a").Press(PcKey::Extended(Scan::Ins));
  Console console(terminal);
  console.screen().Locate(3, 5);
  console.screen().Print("shown");

  EXPECT_EQ(console.ReadKey(), PcKey::Char('a'));
  // Screen columns count from 1 and string indexes from 0, so column 5 is index 4.
  EXPECT_EQ(terminal.shown().RowText(3).substr(4, 5), "shown");
  EXPECT_EQ(terminal.shown().column(), 10);
  // Ins is already queued here but not yet read, so the state is still off: it flips on reading.
  EXPECT_FALSE(console.keyboard().shiftStates().insert);

  console.screen().Print("!");
  EXPECT_EQ(console.ReadKey(), PcKey::Extended(Scan::Ins));
  EXPECT_TRUE(console.keyboard().shiftStates().insert);
  EXPECT_EQ(terminal.shown().At(3, 10).character, '!');
  EXPECT_EQ(terminal.keysWaited(), 2);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

// The toggle states belong to one console: a second one (another run, a
// test) starts from its own, whatever the first did.
TEST(Keyboard, EachConsoleHasItsOwnToggleStates) {
  MemoryTerminal terminal;
  terminal.Press(PcKey::Extended(Scan::Ins));
  Console first(terminal);
  first.ReadKey();
  Console second(terminal);
  EXPECT_TRUE(first.keyboard().shiftStates().insert);
  EXPECT_EQ(second.keyboard().shiftStates(), ShiftStates{});
}

TEST(Keyboard, ExhaustedScriptThrowsInsteadOfBlocking) {
  MemoryTerminal terminal({PcKey::Char(13)});
  Console console(terminal);
  EXPECT_EQ(console.ReadKey(), PcKey::Char(13));
  // The only key is gone, and the second throw shows that a failed read leaves the queue just as
  // empty.
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
}

TEST(Keyboard, BeepAndPresentReachTheTerminal) {
  MemoryTerminal terminal;
  Console console(terminal);
  console.Beep();
  console.Beep();
  console.screen().Print("x");
  console.Present();
  EXPECT_EQ(terminal.bells(), 2);
  EXPECT_EQ(terminal.shown().At(1, 1).character, 'x');
  // Present shows the screen without reading a key.
  EXPECT_EQ(terminal.keysWaited(), 0);
}

}  // namespace
}  // namespace quorbis
