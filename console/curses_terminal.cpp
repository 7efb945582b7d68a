#include "console/curses_terminal.h"

#include <curses.h>
#include <term.h>

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <iterator>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/pc_colours.h"

namespace quorbis {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr const char* kTooSmallNotice = "Please enlarge the terminal to at least 80x25";

// Written by the signal handlers, read by the key wait: the only state a
// signal handler may touch. The curses screen is process-wide as well, which
// is why only one terminal can be open.
volatile sig_atomic_t g_pendingSignal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_wakeFd = -1;  // write end of the self-pipe
CursesTerminal* g_open = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

void OnSignal(int signo) {
  int saved = errno;
  if (signo == SIGWINCH) {
    g_resized = 1;
  } else if (g_pendingSignal == 0) {
    g_pendingSignal = signo;
  }
  if (g_wakeFd >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_wakeFd, &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void OnTerminate() {
  CursesTerminal::RestoreOpenTerminal();
  if (g_previousTerminate != nullptr) g_previousTerminate();
  std::abort();
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// Sends a capability string as it is meant, without its padding delays
// ("$<5>"), which curses would turn into a pause rather than send.
void SendCapability(int fd, const char* capability) {
  if (capability == nullptr) return;
  std::string text;
  for (const char* p = capability; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  WriteAll(fd, text);
}

// A string capability of the terminal, or nullptr when it has none.
char* Capability(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

enum class Shape { Unknown, Underline, Block };

}  // namespace

struct CursesTerminal::State {
  int fd = -1;
  FILE* file = nullptr;
  SCREEN* screen = nullptr;
  int wakeRead = -1;
  int wakeWrite = -1;
  termios original{};
  struct sigaction previous[std::size(kEndSignals) + 1]{};
  bool handlersInstalled = false;
  bool active = false;  // the terminal is ours

  std::array<wchar_t, 256> glyphs{};
  PcColours colours{0, 0};
  KeyDecoder decoder{KeyDecoder::Encoding::Ascii};
  // The shape control (DECSCUSR) when the terminal has one.
  std::string shapeControl;
  Shape shapeSent = Shape::Unknown;

  Screen last;
  bool tooSmall = false;

  ~State();
  void InstallSignalHandlers();
  void RemoveSignalHandlers();
  void Render();
  void SendShape(Shape shape);
  void Resize();
  void Close() noexcept;
};

CursesTerminal::State::~State() {
  Close();
  RemoveSignalHandlers();
  if (screen != nullptr) delscreen(screen);
  if (file != nullptr) std::fclose(file);  // closes fd
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
}

void CursesTerminal::State::InstallSignalHandlers() {
  g_pendingSignal = 0;
  g_resized = 0;
  g_wakeFd = wakeWrite;
  handlersInstalled = true;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  int i = 0;
  for (int signo : kEndSignals) sigaction(signo, &action, &previous[i++]);
  sigaction(SIGWINCH, &action, &previous[i]);
}

void CursesTerminal::State::RemoveSignalHandlers() {
  if (!handlersInstalled) return;
  handlersInstalled = false;
  int i = 0;
  for (int signo : kEndSignals) sigaction(signo, &previous[i++], nullptr);
  sigaction(SIGWINCH, &previous[i], nullptr);
  g_wakeFd = -1;
}

std::unique_ptr<CursesTerminal> CursesTerminal::Open() {
  if (g_open != nullptr) throw std::logic_error("a terminal is already open");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') throw TerminalUnavailable("TERM is not set");

  auto state = std::make_unique<State>();
  // Only the character type: the rest of the program formats numbers the C way.
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  state->fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (state->fd < 0) {
    throw TerminalUnavailable(std::string("no terminal: /dev/tty: ") + std::strerror(errno));
  }
  state->file = fdopen(state->fd, "r+");
  if (state->file == nullptr) {
    close(state->fd);
    throw TerminalUnavailable(std::string("no terminal: ") + std::strerror(errno));
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw TerminalUnavailable(std::string("no terminal: pipe: ") + std::strerror(errno));
  }
  state->wakeRead = wake[0];
  state->wakeWrite = wake[1];
  tcgetattr(state->fd, &state->original);

  // Our handlers go in first: curses then leaves SIGINT, SIGTERM and
  // SIGWINCH alone (it only takes over signals still at their defaults).
  state->InstallSignalHandlers();

  // The terminal type is checked on its own first: newterm would not say
  // why it failed (and leaks what it had set up).
  int found = 0;
  if (setupterm(nullptr, state->fd, &found) != OK) {
    throw TerminalUnavailable(found == 0 ? std::string("unknown terminal type '") + term + "'"
                                         : std::string("no terminal description database"));
  }
  del_curterm(cur_term);
  state->screen = newterm(nullptr, state->file, state->file);
  if (state->screen == nullptr) {
    throw TerminalUnavailable(std::string("cannot set up terminal type '") + term + "'");
  }
  state->active = true;

  // newterm has queued the switch to the alternate screen. Send it, leave it
  // at once and empty both strings, so that the program draws on the normal
  // screen and what it shows last stays there.
  refresh();
  char* enterAlternate = Capability("smcup");
  char* leaveAlternate = Capability("rmcup");
  SendCapability(state->fd, leaveAlternate);
  if (enterAlternate != nullptr) enterAlternate[0] = '\0';
  if (leaveAlternate != nullptr) leaveAlternate[0] = '\0';
  clearok(curscr, TRUE);

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Input is read from the descriptor and decoded here, not by curses.
  keypad(stdscr, FALSE);

  if (has_colors() && start_color() == OK) state->colours = PcColours(COLORS, COLOR_PAIRS);
  if (state->colours.mode() == PcColours::Mode::Eight) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
  for (const ColourPair& pair : state->colours.Pairs()) {
    if (pair.number > 0) init_pair(pair.number, pair.foreground, pair.background);
  }

  for (int byte = 0; byte < 256; ++byte) {
    wchar_t glyph = static_cast<wchar_t>(cp437::ToUnicode(static_cast<uint8_t>(byte)));
    if (!utf8 || wcwidth(glyph) != 1) glyph = cp437::AsciiStandIn(static_cast<uint8_t>(byte));
    state->glyphs[byte] = glyph;
  }

  state->decoder = KeyDecoder(utf8 ? KeyDecoder::Encoding::Utf8 : KeyDecoder::Encoding::Ascii);
  for (const TerminfoKey& key : TerminfoKeys()) {
    if (const char* sequence = Capability(key.capability)) state->decoder.Define(sequence, key.key);
  }
  state->decoder.DefineStandardSequences();

  if (const char* control = Capability("Ss")) state->shapeControl = control;

  std::unique_ptr<CursesTerminal> terminal(new CursesTerminal(std::move(state)));
  g_open = terminal.get();
  static bool terminateHandlerSet = false;
  if (!terminateHandlerSet) {
    g_previousTerminate = std::set_terminate(OnTerminate);
    terminateHandlerSet = true;
  }
  terminal->state_->Resize();
  return terminal;
}

CursesTerminal::CursesTerminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

CursesTerminal::~CursesTerminal() {
  Restore();
  if (g_open == this) g_open = nullptr;
}

void CursesTerminal::RestoreOpenTerminal() noexcept {
  if (g_open != nullptr) g_open->Restore();
}

void CursesTerminal::Restore() noexcept { state_->Close(); }

void CursesTerminal::State::Close() noexcept {
  if (!active) return;
  active = false;

  // The line below the last one that holds anything.
  int below = 0;
  if (tooSmall) {
    below = 1;
  } else {
    for (int row = Screen::Rows; row >= 1 && below == 0; --row) {
      for (int column = 1; column <= Screen::Columns; ++column) {
        uint8_t character = last.At(row, column).character;
        if (character != ' ' && character != 0) {
          below = row;
          break;
        }
      }
    }
  }
  attrset(A_NORMAL);
  curs_set(1);
  refresh();
  if (shapeSent != Shape::Unknown && !shapeControl.empty()) {
    // Shape 0 is the terminal's own default (its Se would force a block).
    SendCapability(fd, tiparm(shapeControl.c_str(), 0));
  }
  endwin();  // leaves the cursor on the bottom line
  if (below < LINES) {
    if (const char* address = Capability("cup")) SendCapability(fd, tiparm(address, below, 0));
  } else {
    WriteAll(fd, "\r\n");
  }
  tcsetattr(fd, TCSADRAIN, &original);
  RemoveSignalHandlers();
}

void CursesTerminal::State::Resize() {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  tooSmall = LINES < Screen::Rows || COLS < Screen::Columns;
  erase();
  clearok(curscr, TRUE);
}

void CursesTerminal::State::SendShape(Shape shape) {
  if (shape == shapeSent) return;
  shapeSent = shape;
  if (!shapeControl.empty()) {
    // Blinking block, blinking underline, like the PC's hardware cursor.
    SendCapability(fd, tiparm(shapeControl.c_str(), shape == Shape::Block ? 1 : 3));
  }
}

void CursesTerminal::State::Render() {
  if (tooSmall) {
    erase();
    mvaddnstr(0, 0, kTooSmallNotice, COLS);
    curs_set(0);
    refresh();
    return;
  }
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = last.At(row, column);
      CellLook look = colours.Look(cell.attribute);
      attr_t attributes = A_NORMAL;
      if (look.bold) attributes |= A_BOLD;
      if (look.blink) attributes |= A_BLINK;
      if (look.reverse) attributes |= A_REVERSE;
      wchar_t text[2] = {glyphs[cell.character], L'\0'};
      cchar_t shown;
      setcchar(&shown, text, attributes, look.pair, nullptr);
      // The bottom-right cell reports an error (the cursor cannot move past
      // it) but is drawn.
      mvadd_wch(row - 1, column - 1, &shown);
    }
  }
  const CursorShape& shape = last.cursorShape();
  bool block = shape.endLine - shape.startLine >= 2;
  move(last.row() - 1, last.column() - 1);
  if (!shape.visible) {
    curs_set(0);
  } else if (shapeControl.empty()) {
    curs_set(block ? 2 : 1);  // very visible where the terminal has that
  } else {
    curs_set(1);
  }
  refresh();
  if (shape.visible) SendShape(block ? Shape::Block : Shape::Underline);
}

void CursesTerminal::Show(const Screen& screen) {
  if (!state_->active) return;
  state_->last = screen;
  state_->Render();
}

void CursesTerminal::Bell() {
  if (state_->active) beep();
}

PcKey CursesTerminal::WaitKey() {
  State& s = *state_;
  if (!s.active) throw std::logic_error("key wait on a terminal that was given back");
  for (;;) {
    if (g_pendingSignal != 0) throw SignalExit{g_pendingSignal};
    if (g_resized != 0) {
      g_resized = 0;
      s.Resize();
      s.Render();
    }
    // While the terminal is too small the keys wait with the decoder.
    if (!s.tooSmall) {
      if (std::optional<PcKey> key = s.decoder.Next()) return *key;
    }
    pollfd watched[2] = {{s.fd, POLLIN, 0}, {s.wakeRead, POLLIN, 0}};
    int ready = poll(watched, 2, s.decoder.Waiting() ? EscapeDelayMs : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw SignalExit{SIGHUP};
    }
    if (ready == 0) {
      s.decoder.Expire();
      continue;
    }
    if (watched[1].revents != 0) {
      char drained[64];
      while (read(s.wakeRead, drained, sizeof drained) > 0) {
      }
    }
    if (watched[0].revents & POLLIN) {
      char bytes[256];
      ssize_t count = read(s.fd, bytes, sizeof bytes);
      if (count > 0) {
        s.decoder.Feed(std::string_view(bytes, static_cast<size_t>(count)));
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        throw SignalExit{SIGHUP};  // the terminal has gone
      }
    } else if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      throw SignalExit{SIGHUP};
    }
  }
}

}  // namespace quorbis
