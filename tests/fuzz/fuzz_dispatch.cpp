// The command line under the list: a command typed into the line editor,
// carried out against a model of the rules (where the list goes next, which
// forums are marked, which edits start). Input: the forum count (2 bytes,
// little-endian, 0 taken as 65535), the page (2 bytes, modulo the pages), a
// byte for the field display (mod 6) and the key that ends the edit ((byte / 6)
// mod 3: Enter, Esc, TAB), a byte whose bit 0 is the Insert state, then the
// typed command; bytes outside 32-126 are folded into that range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/list_state.h"
#include "browser/selection_commands.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/memory_terminal.h"
#include "editor/forum_session.h"
#include "invariant.h"
#include "support/dos_names.h"
#include "support/file_ops.h"
#include "support/text.h"
#include "support/work_file.h"

namespace {

using namespace quorbis;

constexpr int32_t PageSize = 10;

struct EditCall {
  int32_t number;
  std::string name;
  std::string selection;
  std::vector<int16_t> marks;  // the marks at the call, for a mass edit
  bool operator==(const EditCall&) const = default;
};

enum class Move { Same, Previous, Next, None };

struct Outcome {
  Move move = Move::None;
  bool quit = false;
  int16_t display = 0;
  std::optional<std::vector<int16_t>> marks;  // nothing: left as they were
  std::vector<EditCall> edits;
};

// A number the sysop typed, rounded to the nearest integer, halves to even.
double Rounded(double value) { return std::nearbyint(value); }

// The list as a page loop leaves it at the end of a page, come to by a page
// move: the names of the page's forums are known, the others still empty.
struct Page {
  int32_t first, last;
  std::string Name(int32_t n) const {
    return n >= first && n <= last ? "FORUM" + std::to_string(n) : std::string();
  }
};

struct Model {
  int32_t forumCount;
  Page page;
  Outcome outcome;

  void Dispatch(std::string_view token) {
    outcome.quit = false;
    const double v = TextToNumber(token);
    if (v == 0) {
      if (token == "P") {
        outcome.move = Move::Previous;
      } else if (token == "Q") {
        outcome.quit = true;
      } else {
        outcome.move = token.empty() ? Move::Next : Move::Same;
      }
      return;
    }
    if (v >= 1 && v <= forumCount) {
      const auto n = static_cast<int32_t>(Rounded(v));
      outcome.edits.push_back({n, page.Name(n), "", {}});
    }
    outcome.move = Move::Same;
  }

  void List(std::string_view command) {
    std::vector<int16_t> marks(static_cast<size_t>(forumCount) + 1, 0);
    int count = 0;
    for (size_t from = 0; from <= command.size();) {
      const size_t comma = std::min(command.find(',', from), command.size());
      const std::string_view item = command.substr(from, comma - from);
      if (item.empty()) break;  // an empty item ends the list
      const double v = TextToNumber(item);
      if (v >= 1 && v <= forumCount) {
        marks[static_cast<size_t>(Rounded(v))] = 1;
        ++count;
      }
      from = comma + 1;
    }
    if (count > 0) outcome.edits.push_back({1, "", std::string(command), marks});
    outcome.marks = std::move(marks);
    outcome.move = Move::Same;
  }

  void Range(std::string_view command) {
    std::vector<int16_t> marks(static_cast<size_t>(forumCount) + 1, 0);
    const size_t dash = command.find('-');
    if (dash > 0) {
      const double a = Rounded(TextToNumber(command.substr(0, dash)));
      const double b = Rounded(TextToNumber(command.substr(dash + 1)));
      if (a >= 0 && a <= forumCount && b >= 0 && b <= forumCount && a < b) {
        for (auto i = static_cast<int32_t>(std::max(a, 1.0)); i <= b; ++i) marks[static_cast<size_t>(i)] = 1;
        outcome.edits.push_back({1, "", std::string(command), marks});
      }
    }
    outcome.marks = std::move(marks);
    outcome.move = Move::Same;
  }

  void Command(std::string command, bool tab) {
    if (tab) {
      outcome.display = static_cast<int16_t>((outcome.display + 1) % 6);
      command = "X";
    }
    const bool comma = command.find(',') != std::string::npos;
    const bool dash = command.find('-') != std::string::npos;
    if (comma && dash) {
      Dispatch("");
    } else if (comma) {
      List(command);
    } else if (dash) {
      Range(command);
    } else {
      Dispatch(command);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto byte = [&](size_t k) -> unsigned { return k < size ? data[k] : 0; };
  int32_t forumCount = static_cast<int32_t>(byte(0) | byte(1) << 8);
  if (forumCount == 0) forumCount = 65535;
  const int32_t pages = (forumCount + PageSize - 1) / PageSize;
  const int32_t first = static_cast<int32_t>((byte(2) | byte(3) << 8) % pages) * PageSize + 1;
  const int32_t rows = std::min(PageSize, forumCount - first + 1);
  const int32_t last = first + rows - 1;
  const auto display = static_cast<int16_t>(byte(4) % 6);
  const unsigned exitKey = (byte(4) / 6) % 3;
  const bool insert = byte(5) & 1;

  std::string typed;  // the keys as pressed
  for (size_t k = 6; k < size; ++k) {
    typed += static_cast<char>(data[k] >= 32 && data[k] <= 126 ? data[k] : 32 + data[k] % 95);
  }

  // The line editor refuses blanks, upper-cases letters and ends the edit by
  // itself at the 70th character.
  std::string command;
  for (const char c : typed) {
    if (c == ' ' || command.size() == 70) continue;
    command += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const bool tab = exitKey == 2 && command.size() < 70;

  const Page page{first, last};
  std::vector<int16_t> oldMarks(static_cast<size_t>(forumCount) + 1, 0);
  for (size_t n = 1; n < oldMarks.size(); n += 3) oldMarks[n] = 1;

  MemoryTerminal terminal;
  terminal.Type(typed);
  terminal.Press(PcKey::Char(exitKey == 0 ? 13 : exitKey == 1 ? 27 : 9));
  Console console(terminal);
  console.keyboard().SetShiftStates(ShiftStates{insert, false, false, false});
  LineEditor lineEditor(console);
  FileOperations files{DriveMap{}};
  WorkFile workFile;
  ForumSession session(console, lineEditor, files, workFile, forumCount);
  session.FieldDisplay = display;
  session.SelectionMarks = oldMarks;
  ListState state(forumCount);
  state.ListPosition = last;
  state.RowsOnPage = static_cast<int16_t>(rows);
  for (int32_t n = first; n <= last; ++n) state.ForumNames[static_cast<size_t>(n)] = page.Name(n);

  std::vector<EditCall> edits;
  SelectionCommands commands(
      session, state,
      [&](ForumSession& s, int32_t number, std::string_view name, std::string_view selection) {
        edits.push_back({number, std::string(name), std::string(selection),
                         selection.empty() ? std::vector<int16_t>{} : s.SelectionMarks});
      });
  commands.HandlePageCommand();

  Model model{forumCount, page, {}};
  model.outcome.display = display;
  model.Command(command, tab);
  const Outcome& expected = model.outcome;

  FUZZ_REQUIRE(state.QuitRequested == expected.quit);
  FUZZ_REQUIRE(session.FieldDisplay == expected.display);
  FUZZ_REQUIRE(session.SelectionMarks == (expected.marks ? *expected.marks : oldMarks));
  FUZZ_REQUIRE(edits == expected.edits);

  // ListPosition is left at the forum before the next page's first one; a
  // negative value stands for the last page.
  const int32_t r = rows % PageSize;
  int32_t position = last;
  if (expected.move == Move::Same) position = last - (r > 0 ? r : PageSize);
  if (expected.move == Move::Previous) position = last - (r > 0 ? r + PageSize : 2 * PageSize);
  if (expected.move == Move::Next && last == forumCount) position = 0;
  FUZZ_REQUIRE(state.ListPosition == position);

  const int32_t lastPage = (pages - 1) * PageSize + 1;
  const int32_t shown = state.ListPosition < 0 ? lastPage : state.ListPosition + 1;
  switch (expected.move) {
    case Move::Same: FUZZ_REQUIRE(shown == first); break;
    case Move::Previous: FUZZ_REQUIRE(shown == (first == 1 ? lastPage : first - PageSize)); break;
    case Move::Next: FUZZ_REQUIRE(shown == (first == lastPage ? 1 : first + PageSize)); break;
    case Move::None: break;
  }
  return 0;
}
