/*
 * Turns screen transitions into line-based text and parses that text back into equal screens.
 * Writing puts a format line first, then for each transition its name, the screen before it or the
 * word none, and the screen after. Reading follows the same order and throws at the first line
 * that does not fit. The two screen helpers mirror each other, so a change to the layout of one
 * must be made in the other.
 */
#include "screen_dump.h"

#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace quorbis::bench {

namespace {

// Compared as a whole line on reading, so changing this text makes existing dumps unreadable.
constexpr const char* kMagic = "quorbis-screens 1";

void WriteScreen(std::ostream& out, const Screen& screen) {
  const CursorShape& shape = screen.cursorShape();
  out << "screen " << screen.row() << ' ' << screen.column() << ' ' << shape.visible << ' '
      << shape.startLine << ' ' << shape.endLine << '\n';
  // Four hexadecimal digits and the terminating null: character 0x41 with attribute 0x1e becomes
  // 411e.
  char pair[5];
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = screen.At(row, column);
      std::snprintf(pair, sizeof pair, "%02x%02x", cell.character, cell.attribute);
      out << pair;
    }
    out << '\n';
  }
}

Screen ReadScreen(std::istream& in) {
  std::string word;
  int row = 0, column = 0, visible = 0, start = 0, end = 0;
  if (!(in >> word >> row >> column >> visible >> start >> end) || word != "screen") {
    throw std::runtime_error("screen dump: a screen expected");
  }
  Screen screen;
  for (int r = 1; r <= Screen::Rows; ++r) {
    std::string line;
    // Extraction stops at white space, which works because a row is one unbroken run of digits.
    if (!(in >> line) || line.size() != 4 * Screen::Columns) {
      throw std::runtime_error("screen dump: row " + std::to_string(r) + " is not 80 cells");
    }
    for (int c = 1; c <= Screen::Columns; ++c) {
      // For 411e the high byte gives character 0x41, and the cast keeps the low byte, attribute
      // 0x1e.
      unsigned value = std::stoul(line.substr(4 * (c - 1), 4), nullptr, 16);
      const char character = static_cast<char>(value >> 8);
      screen.WriteDirect(std::string_view(&character, 1), r, c, static_cast<uint8_t>(value));
    }
  }
  // Set after the cells, so the dumped position holds whatever the writes did to the cursor.
  screen.Locate(row, column);
  screen.SetCursorShape({visible != 0, start, end});
  return screen;
}

}  // namespace

void WriteTransitions(std::ostream& out, const std::vector<ScreenTransition>& transitions) {
  out << kMagic << '\n';
  for (const ScreenTransition& transition : transitions) {
    // The name runs to the end of its line, so it may hold spaces but no line break.
    out << "transition " << transition.name << '\n';
    if (transition.before) {
      WriteScreen(out, *transition.before);
    } else {
      out << "none\n";
    }
    WriteScreen(out, transition.after);
  }
}

std::vector<ScreenTransition> ReadTransitions(std::istream& in) {
  std::string line;
  if (!std::getline(in, line) || line != kMagic) throw std::runtime_error("not a screen dump");
  std::vector<ScreenTransition> transitions;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.rfind("transition ", 0) != 0) throw std::runtime_error("screen dump: " + line);
    ScreenTransition transition;
    transition.name = line.substr(11);
    // Looks one word ahead: none is consumed, anything else is rewound for ReadScreen to parse.
    // The stream must therefore be seekable.
    std::streampos mark = in.tellg();
    std::string word;
    in >> word;
    if (word != "none") {
      in.seekg(mark);
      transition.before = ReadScreen(in);
    }
    transition.after = ReadScreen(in);
    std::getline(in, line);  // the rest of the last row's line
    transitions.push_back(std::move(transition));
  }
  return transitions;
}

std::vector<ScreenTransition> ReadTransitionsFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  return ReadTransitions(in);
}

}  // namespace quorbis::bench
