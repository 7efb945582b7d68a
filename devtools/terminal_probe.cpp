// Shows a known screen on the real terminal and echoes the keys it decodes,
// for checking a terminal by eye or from the end-to-end tests:
//   row 1      title bar, white on blue
//   rows 3-4   the sixteen foreground colours, each name in its colour
//   row 5      the eight backgrounds; row 6 a blinking text
//   rows 8-15  every byte 0-255 as a glyph, 32 to a row
//   row 17     a name holding ESC [ 2 J as data
//   row 20     the last ten keys: Cnnn a character code, Ennn an extended key
//   row 21     the Insert state; the cursor is a block in insert mode
//   row 25     blank, or a line while F8 has put it there (a terminal of 24
//              rows then shows rows 2-25); F8 again takes it away
// Ctrl-G rings the bell, F9 throws an exception that nothing catches and F7
// aborts as a failed assertion does (the terminal must still be given back
// either way), F10 ends the probe. Exit status 0, or 128 + the signal that
// ended it.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

#include "console/keyboard.h"
#include "console/screen_primitives.h"
#include "console/tty_terminal.h"

using namespace quorbis;

namespace {

const char* const kColourNames[16] = {"Black",    "Blue",         "Green",      "Cyan",
                                      "Red",      "Magenta",      "Brown",      "LightGrey",
                                      "DarkGrey", "LightBlue",    "LightGreen", "LightCyan",
                                      "LightRed", "LightMagenta", "Yellow",     "White"};

void DrawFixedPart(Screen& screen) {
  screen.SetColour(7, 0);
  screen.ClearScreen();
  std::string title = " Quorbis terminal probe";
  title.resize(Screen::Columns, ' ');
  screen.WriteDirect(title, 1, 1, MakeAttribute(15, 1));

  int row = 3, column = 1;
  for (int colour = 1; colour < 16; ++colour) {
    std::string name = kColourNames[colour];
    if (colour == 8) row = 4, column = 1;
    screen.WriteDirect(name, row, column, MakeAttribute(colour, 0));
    column += static_cast<int>(name.size()) + 1;
  }
  for (int background = 0; background < 8; ++background) {
    screen.WriteDirect(" B" + std::to_string(background) + " ", 5, 1 + background * 5,
                       MakeAttribute(15, background));
  }
  screen.WriteDirect("Blinking", 6, 1, MakeAttribute(14 + 16, 0));

  for (int byte = 0; byte < 256; ++byte) {
    screen.WriteDirect(std::string(1, static_cast<char>(byte)), 8 + byte / 32, 1 + byte % 32, 0x07);
  }
  screen.WriteDirect("Name: \x1b[2J end", 17, 1, 0x07);
  screen.WriteDirect("Press keys; F10 quits.", 23, 1, 0x07);
}

std::string KeyText(const PcKey& key) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%03d", key.extended ? 'E' : 'C', key.code);
  return text;
}

void DrawState(Screen& screen, bool insert, const std::deque<PcKey>& keys, bool bottomLine) {
  std::string line = "Keys:";
  for (const PcKey& key : keys) line += " " + KeyText(key);
  line.resize(Screen::Columns, ' ');
  screen.WriteDirect(line, 20, 1, 0x07);
  screen.WriteDirect(insert ? "Insert: ON " : "Insert: OFF", 21, 1, 0x07);
  std::string bottom = bottomLine ? "Row 25: F8 takes this line away." : "";
  bottom.resize(Screen::Columns, ' ');
  screen.WriteDirect(bottom, 25, 1, MakeAttribute(14, 0));
  int cellBottom = Screen::CellBottom;
  screen.SetCursorShape({true, insert ? cellBottom - 3 : cellBottom - 1, cellBottom});
  screen.Locate(23, 24);
}

}  // namespace

int main() {
  std::unique_ptr<TtyTerminal> terminal;
  try {
    terminal = TtyTerminal::Open();
  } catch (const TerminalUnavailable& error) {
    std::fprintf(stderr, "terminal_probe: %s\n", error.what());
    return 2;
  }
  Console console(*terminal);
  DrawFixedPart(console.screen());
  std::deque<PcKey> keys;
  bool bottomLine = false;
  try {
    for (;;) {
      DrawState(console.screen(), console.keyboard().shiftStates().insert, keys, bottomLine);
      PcKey key = console.ReadKey();
      if (key == PcKey::Extended(Scan::F10)) break;
      if (key == PcKey::Extended(Scan::F1 + 7)) bottomLine = !bottomLine;
      if (key == PcKey::Extended(Scan::F1 + 8)) throw std::runtime_error("F9 pressed");
      if (key == PcKey::Extended(Scan::F1 + 6)) std::abort();
      if (key == PcKey::Char(7)) console.Beep();
      keys.push_back(key);
      if (keys.size() > 10) keys.pop_front();
    }
  } catch (const SignalExit& exit) {
    terminal.reset();
    return 128 + exit.signal;
  }
  console.screen().WriteDirect("Probe ended.", 24, 1, 0x07);
  console.Present();
  terminal.reset();
  return 0;
}
