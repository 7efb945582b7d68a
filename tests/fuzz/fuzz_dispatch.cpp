// The command line under the list: a command typed into the line editor,
// carried out against a model of the rules (where the list goes next, which
// forums are marked, which edits start, what a search finds). Input: the forum
// count (2 bytes, little-endian, 0 taken as 65535), the page (2 bytes, modulo
// the pages), a byte for the field display (mod 6) and the key that ends the
// edit ((byte / 6) mod 3: Enter, Esc, TAB), a byte whose bit 0 is the Insert
// state and whose bit 1 says that a search for "NA" found a forum of the page
// before (which one: the bits above), then the typed command; bytes outside
// 32-126 are folded into that range.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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
#include "record/forum_record.h"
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

enum class Move { Same, Previous, Next, Quit, ToFound };

struct Outcome {
  Move move = Move::Same;
  int32_t found = 0;  // ToFound: the forum found
  int16_t display = 0;
  std::optional<std::vector<int16_t>> marks;  // nothing: left as they were
  std::vector<EditCall> edits;
  std::string notice;  // for the next page's command line
  int bells = 0;
  bool help = false;  // the help screen was shown (and left with a key)
};

// The working copy's records hold names for forums 1..NamedForums; forums
// past them read as NUL bytes. Names mix cases, dashes, commas and blanks.
constexpr int32_t NamedForums = 300;

std::string NameOf(int32_t n) {
  if (n > NamedForums) return std::string(20, '\0');
  std::string name;
  if (n % 7 != 0) {
    name = std::string("Na") + (n % 2 ? "-" : ",") + std::to_string(n) + (n % 5 ? "" : " zed");
  }
  name.resize(20, ' ');
  return name;
}

// The letters A-Z match in either case, everything else only itself.
bool Holds(const std::string& name, std::string_view text) {
  const auto same = [](char a, char b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return fold(a) == fold(b);
  };
  for (size_t at = 0; at + text.size() <= name.size(); ++at) {
    size_t k = 0;
    while (k < text.size() && same(name[at + k], text[k])) ++k;
    if (k == text.size()) return true;
  }
  return false;
}

// The working copy the searches read, made once per run of the fuzzer.
WorkFile& NamedWorkFile() {
  static WorkFile workFile = [] {
    // Made the way start-up makes a working copy, then left without a name.
    std::string directory =
        (std::filesystem::temp_directory_path() / "fuzz-dispatch-XXXXXX").string();
    if (mkdtemp(directory.data()) == nullptr) std::abort();
    const int held = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat like {};
    if (held < 0 || fstat(held, &like) != 0) std::abort();
    like.st_mode = S_IFREG | 0600;
    Result<WorkFile> file = WorkFile::Create(held, "TMPFORUM.DAT", like, RecordSize);
    if (!file) std::abort();
    std::string data;
    for (int32_t n = 1; n <= NamedForums; ++n) {
      std::string record(RecordSize, 'N');
      record.replace(0, 20, NameOf(n));
      data += record;
    }
    file->WriteAt(0, data.data(), data.size());
    unlinkat(held, "TMPFORUM.DAT", 0);
    close(held);
    rmdir(directory.c_str());
    return std::move(*file);
  }();
  return workFile;
}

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
  std::string searchText = {};  // the search before, if any
  int32_t lastFound = 0;

  // "/TEXT" and "/": from the first forum of the page, or after the forum
  // found last, round the board once.
  void Find(std::string_view text) {
    int32_t from = page.first;
    if (text.empty()) {
      if (searchText.empty()) return;
      if (lastFound != 0) from = lastFound % forumCount + 1;
    } else {
      searchText = text;
    }
    lastFound = 0;
    for (int32_t k = 0; k < forumCount; ++k) {
      const int32_t n = (from - 1 + k) % forumCount + 1;
      if (Holds(NameOf(n), searchText)) {
        lastFound = n;
        outcome.move = Move::ToFound;
        outcome.found = n;
        return;
      }
    }
    outcome.notice = "No Forum Name Holds " + searchText;
    outcome.bells = 1;
  }

  void MassEditByName(std::string_view command) {
    const std::string_view text = command.substr(1);
    if (text.empty()) return;
    std::vector<int16_t> marks(static_cast<size_t>(forumCount) + 1, 0);
    bool any = false;
    for (int32_t n = 1; n <= forumCount; ++n) {
      if (Holds(NameOf(n), text)) marks[static_cast<size_t>(n)] = 1, any = true;
    }
    if (any) {
      outcome.edits.push_back({1, "", std::string(command), marks});
    } else {
      outcome.notice = "No Forum Name Holds " + std::string(text);
      outcome.bells = 1;
    }
    outcome.marks = std::move(marks);
  }

  void Dispatch(std::string_view token) {
    const double v = LeadingNumberSkippingBlanks(token);
    if (v == 0) {
      if (token == "P") {
        outcome.move = Move::Previous;
      } else if (token == "Q") {
        outcome.move = Move::Quit;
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
      const double v = LeadingNumberSkippingBlanks(item);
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
      const double a = Rounded(LeadingNumberSkippingBlanks(command.substr(0, dash)));
      const double b = Rounded(LeadingNumberSkippingBlanks(command.substr(dash + 1)));
      if (a >= 0 && a <= forumCount && b >= 0 && b <= forumCount && a < b) {
        for (auto i = static_cast<int32_t>(std::max(a, 1.0)); i <= b; ++i)
          marks[static_cast<size_t>(i)] = 1;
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
    if (command.starts_with('?')) {
      // The help screen, left with a key; then the command typed next, Enter.
      outcome.help = true;
      command.clear();
    }
    // Undo and the review, with no change made in the run: nothing to take
    // back (a beep) and nothing to show.
    if (command == "U") {
      outcome.notice = "Nothing Left To Undo";
      outcome.bells = 1;
      return;
    }
    if (command == "=") {
      outcome.notice = "No Unsaved Changes";
      return;
    }
    if (command.starts_with('/')) return Find(std::string_view(command).substr(1));
    if (command.starts_with('*')) return MassEditByName(command);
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

// A terminal that keeps the screen of every key wait.
class ScreensTerminal : public MemoryTerminal {
 public:
  PcKey WaitKey() override {
    screens.push_back(shown());
    return MemoryTerminal::WaitKey();
  }
  std::vector<Screen> screens;
};

bool SameScreen(const Screen& a, const Screen& b) {
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      if (!(a.At(row, column) == b.At(row, column))) return false;
    }
  }
  return a.row() == b.row() && a.column() == b.column() && a.cursorShape() == b.cursorShape();
}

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
  const bool searchedBefore = byte(5) & 2;
  const int32_t foundBefore = first + static_cast<int32_t>(byte(5) >> 2) % rows;

  std::string typed;  // the keys as pressed
  for (size_t k = 6; k < size; ++k) {
    typed += static_cast<char>(data[k] >= 32 && data[k] <= 126 ? data[k] : 32 + data[k] % 95);
  }

  // The line editor refuses blanks, upper-cases letters and ends the edit by
  // itself at the 70th character: the keys after it are never read.
  std::string command;
  std::string keys;
  for (const char c : typed) {
    if (command.size() == 70) break;
    keys += c;
    if (c != ' ') command += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const bool tab = exitKey == 2 && command.size() < 70;

  const Page page{first, last};
  std::vector<int16_t> oldMarks(static_cast<size_t>(forumCount) + 1, 0);
  for (size_t n = 1; n < oldMarks.size(); n += 3) oldMarks[n] = 1;

  Model model{forumCount, page, {}};
  if (searchedBefore) {
    model.searchText = "NA";
    model.lastFound = foundBefore;
  }
  model.outcome.display = display;
  model.Command(command, tab);
  const Outcome& expected = model.outcome;

  ScreensTerminal terminal;
  terminal.Type(keys);
  if (command.size() < 70) terminal.Press(PcKey::Char(exitKey == 0 ? 13 : exitKey == 1 ? 27 : 9));
  const size_t firstCommandKeys = terminal.keysLeft();
  if (expected.help) terminal.Type("x\r");  // leave the help screen; then Enter
  Console console(terminal);
  console.keyboard().SetShiftStates(ShiftStates{insert, false, false, false});
  LineEditor lineEditor(console);
  FileOperations files{DriveMap{}};
  ForumSession session(console, lineEditor, files, NamedWorkFile(), forumCount);
  session.FieldDisplay = display;
  session.SelectionMarks = oldMarks;
  ListState state(forumCount);
  state.firstOnPage = first;
  for (int32_t n = first; n <= last; ++n) state.ForumNames.Set(n, page.Name(n));
  if (searchedBefore) {
    state.searchText = "NA";
    state.lastFound = foundBefore;
  }

  std::vector<EditCall> edits;
  SelectionCommands commands(
      session, state,
      [&](ForumSession& s, int32_t number, std::string_view name, std::string_view selection) {
        edits.push_back({number, std::string(name), std::string(selection),
                         selection.empty() ? std::vector<int16_t>{} : s.SelectionMarks});
      });
  const CommandResult result = commands.HandlePageCommand();

  FUZZ_REQUIRE(session.FieldDisplay == expected.display);
  FUZZ_REQUIRE(session.SelectionMarks == (expected.marks ? *expected.marks : oldMarks));
  FUZZ_REQUIRE(edits == expected.edits);
  FUZZ_REQUIRE(state.searchText == model.searchText);
  FUZZ_REQUIRE(state.lastFound == model.lastFound);
  FUZZ_REQUIRE(state.notice == expected.notice);
  FUZZ_REQUIRE(terminal.bells() == expected.bells);
  FUZZ_REQUIRE(terminal.keysLeft() == 0);
  if (expected.help) {
    // The help screen, then the page exactly as it was when the command line
    // first waited.
    FUZZ_REQUIRE(terminal.screens.size() == firstCommandKeys + 2);
    FUZZ_REQUIRE(terminal.screens[firstCommandKeys].RowText(22).starts_with("Press [Any Key]"));
    FUZZ_REQUIRE(SameScreen(terminal.screens[firstCommandKeys + 1], terminal.screens[0]));
  }

  // The page the list shows next, once the command's result is applied.
  const ListMove moves[] = {ListMove::Same, ListMove::Previous, ListMove::Next, ListMove::Quit,
                            ListMove::ToFound};
  FUZZ_REQUIRE(result == (CommandResult{moves[static_cast<int>(expected.move)], expected.found}));
  state.Apply(result, session.ForumCount);
  FUZZ_REQUIRE(state.highlighted == expected.found);

  const int32_t lastPage = (pages - 1) * PageSize + 1;
  const int32_t shown = state.firstOnPage;
  switch (expected.move) {
    case Move::Same: FUZZ_REQUIRE(shown == first); break;
    case Move::Previous: FUZZ_REQUIRE(shown == (first == 1 ? lastPage : first - PageSize)); break;
    case Move::Next: FUZZ_REQUIRE(shown == (first == lastPage ? 1 : first + PageSize)); break;
    case Move::Quit: FUZZ_REQUIRE(shown == first); break;
    case Move::ToFound:
      FUZZ_REQUIRE(shown <= expected.found && expected.found < shown + PageSize);
      FUZZ_REQUIRE(shown % PageSize == 1);
      break;
  }
  return 0;
}
