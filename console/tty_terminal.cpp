#include "console/tty_terminal.h"

// Before the terminfo header, whose capability macros (columns, lines, bell)
// would rewrite names in them.
#include "console/frame_writer.h"
#include "console/terminal_names.h"
#include "console/terminfo_controls.h"
#include "console/xterm_description.h"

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

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/ending_signals.h"
#include "console/key_decoder.h"
#include "console/terminfo_keys.h"
#include "support/error_text.h"
#include "support/posix_files.h"

namespace quorbis {

namespace {

constexpr const char* kTooSmallNotice = "Please enlarge the terminal to at least 80x24";
// A terminal of one row less than the screen shows a window of its rows.
constexpr int kLeastRows = Screen::Rows - 1;

// Written by the signal handlers, read by the key wait: the only state a
// signal handler may touch. The loaded terminal description is process-wide
// as well, which is why only one terminal can be open.
volatile sig_atomic_t g_pendingSignal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;  // after a stop: modes and screen may be the shell's
volatile sig_atomic_t g_wakeFd = -1;    // write end of the self-pipe
TtyTerminal* g_open = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

// What a fault gives back from inside its handler, where nothing may be
// allocated: the terminal's descriptor, its modes as found and the bytes
// that reset colours and cursor, all set before the handlers are installed.
struct FaultRestore {
  int fd = -1;
  termios modes{};
  const char* bytes = nullptr;
  size_t size = 0;
};
FaultRestore g_faultRestore;
volatile sig_atomic_t g_faultRestoreArmed = 0;
// The actions the handlers replaced, given back when the terminal is, and
// the one a fault is handed on to.
struct sigaction g_previous[NSIG] {};

void RestoreFromHandler() {
  if (g_faultRestoreArmed == 0) return;
  g_faultRestoreArmed = 0;
  ssize_t ignored = write(g_faultRestore.fd, g_faultRestore.bytes, g_faultRestore.size);
  (void)ignored;
  tcsetattr(g_faultRestore.fd, TCSADRAIN, &g_faultRestore.modes);
}

// A fault of the program itself, or its own abort: it cannot go on. The
// terminal is given back here, and the signal handed to what was there
// before: the default action ends the process by it (a core dump where
// they are kept), a handler of the sanitizers reports the fault.
void EndByFault(int signo, siginfo_t* info, void* context) {
  RestoreFromHandler();
  const struct sigaction before = g_previous[signo];
  sigaction(signo, &before, nullptr);
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    if (before.sa_sigaction != nullptr) before.sa_sigaction(signo, info, context);
  } else if (before.sa_handler == SIG_DFL) {
    raise(signo);  // delivered as the handler returns
  } else if (before.sa_handler != SIG_IGN) {
    before.sa_handler(signo);
  }
}

void OnSignal(int signo, siginfo_t* info, void* context) {
  int saved = errno;
  const bool fromOutside = info == nullptr || SentFromOutside(*info);
  if (signo == SIGWINCH) {
    g_resized = 1;
  } else if (signo == SIGCONT) {
    g_continued = 1;
    g_resized = 1;
  } else if (signo == SIGPIPE && !fromOutside) {
    // A write of ours to a pipe that nobody reads: it fails with EPIPE and
    // says so where it is made. (The terminal gives EIO once it has gone.)
  } else if (IsFaultSignal(signo) && !fromOutside) {
    EndByFault(signo, info, context);
  } else if (g_pendingSignal == 0) {
    // Any other signal that would end the process ends the run at its next
    // step, with the terminal given back on the way out.
    g_pendingSignal = signo;
  }
  if (g_wakeFd >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_wakeFd, &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

TerminalUnavailable Unavailable(const TerminalProblem& problem) {
  return TerminalUnavailable(problem.what, problem.hint);
}

void OnTerminate() {
  TtyTerminal::RestoreOpenTerminal();
  if (g_previousTerminate != nullptr) g_previousTerminate();
  std::abort();
}

// NO_COLOR set and not empty asks for no colours at all: the screen is then
// drawn as on a terminal that has none, with the text attributes only.
bool ColoursRefused() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// Writes to the terminal. A terminal that takes no more bytes leaves the
// program nowhere to say so: the failure is not reported.
void Send(int fd, std::string_view bytes) { static_cast<void>(WriteAll(fd, bytes)); }

void DropColours(TerminalControls& controls) {
  controls.foreground = {};
  controls.background = {};
  controls.colours = 0;
  controls.pairs = 0;
  controls.originalColours.clear();
}

// Raw input without echo (Ctrl-C, Ctrl-S, Ctrl-Z and CR reach the program as
// they are typed) and output passed through untranslated, so that a line
// feed moves the cursor down only.
termios RawModes(termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

struct TtyTerminal::State {
  int fd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  bool described = false;  // the terminal description is loaded
  termios original{};
  termios raw{};
  std::string faultOut;  // what a fault sends before the modes go back
  bool handlersInstalled = false;
  bool active = false;  // the terminal is ours

  KeyDecoder decoder{KeyDecoder::Encoding::Ascii};
  int escapeDelay = DefaultEscapeDelayMs;  // milliseconds
  std::unique_ptr<FrameWriter> writer;
  // What the way out sends, read from the description at the start.
  std::function<std::string(int, int)> cursorAddress;
  std::function<std::string(int)> cursorStyle;
  std::string attributesOff, originalColours, cursorNormal, bellText;
  int describedRows = 0;  // the description's size, for a terminal that tells none
  int describedColumns = 0;
  int screenRows = Screen::Rows;  // the terminal's size
  int screenColumns = Screen::Columns;
  std::string note;  // said when the run ends

  Screen last;
  bool tooSmall = false;
  bool noticeShown = false;

  ~State();
  void InstallSignalHandlers();
  void RemoveSignalHandlers();
  void Render();
  void Resize();
  void Close() noexcept;
};

TtyTerminal::State::~State() {
  Close();
  RemoveSignalHandlers();
  if (described) del_curterm(cur_term);
  if (fd >= 0) close(fd);
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
}

// The signals the terminal handles: every one that would end the process,
// and the two after which the screen is drawn again.
std::vector<int> HandledSignals() {
  std::vector<int> signals = EndingSignals();
  signals.push_back(SIGWINCH);
  signals.push_back(SIGCONT);
  return signals;
}

void TtyTerminal::State::InstallSignalHandlers() {
  g_pendingSignal = 0;
  g_resized = 0;
  g_continued = 0;
  g_wakeFd = wakeWrite;
  g_faultRestore = {fd, original, faultOut.data(), faultOut.size()};
  g_faultRestoreArmed = 1;
  handlersInstalled = true;
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO;
  // One handler at a time: a second signal waits until the first is noted.
  sigfillset(&action.sa_mask);
  for (int signo : HandledSignals()) sigaction(signo, &action, &g_previous[signo]);
}

void TtyTerminal::State::RemoveSignalHandlers() {
  if (!handlersInstalled) return;
  handlersInstalled = false;
  for (int signo : HandledSignals()) sigaction(signo, &g_previous[signo], nullptr);
  g_faultRestoreArmed = 0;
  g_wakeFd = -1;
}

std::unique_ptr<TtyTerminal> TtyTerminal::Open() {
  if (g_open != nullptr) throw std::logic_error("a terminal is already open");
  const char* value = std::getenv("TERM");
  if (value == nullptr || *value == '\0') throw Unavailable(TermNotSet());
  const std::string term = value;
  // Anything else is no name of a terminal, and is never looked up.
  if (!IsTerminalName(term)) throw Unavailable(NotATerminalName(term));

  auto state = std::make_unique<State>();
  // Only the character type: the rest of the program formats numbers the C way.
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  Result<FileDescriptor> tty = OpenRetrying("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (!tty) {
    throw TerminalUnavailable(std::string("no terminal: /dev/tty: ") + SystemErrorText(tty.code()));
  }
  state->fd = tty->Release();
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw TerminalUnavailable(std::string("no terminal: pipe: ") + SystemErrorText(errno));
  }
  state->wakeRead = wake[0];
  state->wakeWrite = wake[1];
  if (tcgetattr(state->fd, &state->original) != 0) {
    throw TerminalUnavailable(std::string("no terminal: ") + SystemErrorText(errno));
  }

  // found: 1 the entry is a printing terminal's, 0 there is none, -1 there
  // is no database at all (which leaves no entry either).
  int found = 0;
  const TerminalDescription* description = &LoadedEntry();
  if (setupterm(term.c_str(), state->fd, &found) == OK) {
    state->described = true;
  } else if (found == 1) {
    throw Unavailable(CannotPlaceCursor(term));
  } else if (SpeaksXterm(term)) {
    description = &BuiltInXterm256Color();
    state->note = DrawnWithBuiltIn(term);
  } else {
    throw Unavailable(NoEntry(term));
  }
  TerminalControls controls = ControlsOf(*description);
  const bool colours = !ColoursRefused();
  if (!colours) DropColours(controls);
  if (!controls.cursorAddress) throw Unavailable(CannotPlaceCursor(term));
  state->cursorAddress = controls.cursorAddress;
  state->cursorStyle = controls.cursorStyle;
  state->attributesOff = controls.attributesOff;
  state->originalColours = controls.originalColours;
  state->cursorNormal = controls.cursorNormal;
  state->bellText = controls.alert;
  state->describedRows = description->Number("lines");
  state->describedColumns = description->Number("cols");

  state->decoder = KeyDecoder(utf8 ? KeyDecoder::Encoding::Utf8 : KeyDecoder::Encoding::Ascii);
  state->decoder.DefineTerminalKeys(KeyStringsOf(*description));
  state->escapeDelay = EscapeDelayFrom(std::getenv("ESCDELAY"));

  auto singleWidth = [](char32_t glyph) { return wcwidth(static_cast<wchar_t>(glyph)) == 1; };
  state->writer = std::make_unique<FrameWriter>(std::move(controls), GlyphBytes(utf8, singleWidth),
                                                Screen::Rows, Screen::Columns);

  // A fault cannot work out where the last line is: it ends the line the
  // cursor is on, and the shell goes on below.
  state->faultOut = state->attributesOff + state->originalColours + state->cursorNormal +
                    (state->cursorStyle ? state->cursorStyle(0) : std::string()) + "\r\n";
  state->InstallSignalHandlers();
  state->raw = RawModes(state->original);
  // Keys typed ahead are kept for the program.
  if (tcsetattr(state->fd, TCSADRAIN, &state->raw) != 0) {
    throw TerminalUnavailable(std::string("no terminal: ") + SystemErrorText(errno));
  }
  state->active = true;

  std::unique_ptr<TtyTerminal> terminal(new TtyTerminal(std::move(state)));
  g_open = terminal.get();
  static bool terminateHandlerSet = false;
  if (!terminateHandlerSet) {
    g_previousTerminate = std::set_terminate(OnTerminate);
    terminateHandlerSet = true;
  }
  terminal->state_->Resize();
  return terminal;
}

TtyTerminal::TtyTerminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

TtyTerminal::~TtyTerminal() {
  Restore();
  if (g_open == this) g_open = nullptr;
}

const std::string& TtyTerminal::Note() const { return state_->note; }

void TtyTerminal::RestoreOpenTerminal() noexcept {
  if (g_open != nullptr) g_open->Restore();
}

void TtyTerminal::Restore() noexcept { state_->Close(); }

void TtyTerminal::State::Close() noexcept {
  if (!active) return;
  active = false;

  // The line below the last one that holds anything, on the terminal: the
  // screen's rows above the window's first are not on it.
  int below = 0;
  if (tooSmall) {
    below = 1;
  } else {
    const int first = writer->firstRow();
    for (int row = Screen::Rows; row >= first && below == 0; --row) {
      for (int column = 1; column <= Screen::Columns; ++column) {
        uint8_t character = last.At(row, column).character;
        if (character != ' ' && character != 0) {
          below = row + 1 - first;
          break;
        }
      }
    }
  }
  try {
    std::string out = attributesOff + originalColours + cursorNormal;
    // Style 0 is the terminal's own shape (its Se would force a block).
    if (writer->styleChanged() && cursorStyle) out += cursorStyle(0);
    if (below < screenRows) {
      out += cursorAddress(below, 0);
    } else {
      out += cursorAddress(screenRows - 1, 0) + "\r\n";
    }
    Send(fd, out);
  } catch (...) {
    // Out of memory on the way out: the modes below still go back.
  }
  tcsetattr(fd, TCSADRAIN, &original);
  RemoveSignalHandlers();
}

void TtyTerminal::State::Resize() {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    screenRows = size.ws_row;
    screenColumns = size.ws_col;
  } else {
    screenRows = describedRows > 0 ? describedRows : Screen::Rows;
    screenColumns = describedColumns > 0 ? describedColumns : Screen::Columns;
  }
  tooSmall = screenRows < kLeastRows || screenColumns < Screen::Columns;
  noticeShown = false;
  writer->Resize(screenRows, screenColumns);
}

void TtyTerminal::State::Render() {
  if (!tooSmall) {
    Send(fd, writer->Update(last));
  } else if (!noticeShown) {
    Send(fd, writer->Notice(kTooSmallNotice));
    noticeShown = true;
  }
}

void TtyTerminal::Show(const Screen& screen) {
  if (!state_->active) return;
  state_->last = screen;
  state_->Render();
}

void TtyTerminal::Bell() {
  if (state_->active) Send(state_->fd, state_->bellText);
}

int TtyTerminal::PendingSignal() const { return g_pendingSignal; }

PcKey TtyTerminal::WaitKey() {
  State& s = *state_;
  if (!s.active) throw std::logic_error("key wait on a terminal that was given back");
  for (;;) {
    if (g_pendingSignal != 0) throw SignalExit{g_pendingSignal};
    if (g_continued != 0) {
      // Stopped from outside and continued: take the terminal back and draw
      // everything again (the resize below forgets what it showed).
      g_continued = 0;
      tcsetattr(s.fd, TCSADRAIN, &s.raw);
    }
    if (g_resized != 0) {
      g_resized = 0;
      s.Resize();
      s.Render();
    }
    if (!s.tooSmall) {
      if (std::optional<PcKey> key = s.decoder.Next()) return *key;
    } else {
      // The sysop cannot see what a key would do while the notice shows, so
      // no key typed then is ever acted on, Ctrl-C included: each is dropped
      // with a bell.
      while (s.decoder.Next()) Send(s.fd, s.bellText);
    }
    pollfd watched[2] = {{s.fd, POLLIN, 0}, {s.wakeRead, POLLIN, 0}};
    int ready = poll(watched, 2, s.decoder.Waiting() ? s.escapeDelay : -1);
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
