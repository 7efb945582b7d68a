/*
 * Answers lookups of terminfo capabilities by short name from constant tables, so a terminal can
 * be driven without its entry being installed. Strings, numbers and flags each have a table, and
 * each query scans its own from the top until a name matches. Nothing changes after start-up, so
 * queries may come in any order, and a name missing from its table yields that query's "absent"
 * answer.
 */
#include "console/xterm_description.h"

#include <cstring>

namespace quorbis {

namespace {

struct StringCapability {
  const char* name;
  // For example, setaf with 9 fails the test for below 8, passes the one for below 16 and
  // subtracts 8, giving ESC[91m; with 200 it gives ESC[38;5;200m.
  const char* value;
};

struct NumberCapability {
  const char* name;
  // Must be wider than 16 bits: pairs is 65536, one more than an unsigned 16-bit value holds.
  int value;
};

// The strings as the compiled entry holds them: parameters in terminfo's
// notation, so that terminfo's formatter puts the numbers in as it does for
// an entry it loaded. A test holds them against the installed entry.
constexpr StringCapability kStrings[] = {
    // Cursor moves, erasing, lines.
    {"cup", "\x1b[%i%p1%d;%p2%dH"},
    {"hpa", "\x1b[%i%p1%dG"},
    {"vpa", "\x1b[%i%p1%dd"},
    {"cuf", "\x1b[%p1%dC"},
    {"cub", "\x1b[%p1%dD"},
    {"cud", "\x1b[%p1%dB"},
    {"cuu", "\x1b[%p1%dA"},
    {"cuf1", "\x1b[C"},
    {"cub1", "\b"},
    {"cud1", "\n"},
    {"cuu1", "\x1b[A"},
    {"cr", "\r"},
    {"clear", "\x1b[H\x1b[2J"},
    {"el", "\x1b[K"},
    {"ech", "\x1b[%p1%dX"},
    {"il1", "\x1b[L"},
    {"dl1", "\x1b[M"},
    // Colours and attributes.
    {"setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
    {"setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
    {"bold", "\x1b[1m"},
    {"blink", "\x1b[5m"},
    {"rev", "\x1b[7m"},
    {"sgr0", "\x1b(B\x1b[m"},
    {"op", "\x1b[39;49m"},
    // The cursor's visibility and shape, the bell.
    {"civis", "\x1b[?25l"},
    {"cnorm", "\x1b[?12l\x1b[?25h"},
    {"cvvis", "\x1b[?12;25h"},
    {"Ss", "\x1b[%p1%d q"},
    {"bel", "\a"},
    {"flash", "\x1b[?5h$<100/>\x1b[?5l"},
    // The keys of TerminfoKeys().
    {"kcuu1", "\x1bOA"},
    {"kcud1", "\x1bOB"},
    {"kcub1", "\x1bOD"},
    {"kcuf1", "\x1bOC"},
    {"khome", "\x1bOH"},
    {"kend", "\x1bOF"},
    {"kpp", "\x1b[5~"},
    {"knp", "\x1b[6~"},
    {"kich1", "\x1b[2~"},
    {"kdch1", "\x1b[3~"},
    {"kf1", "\x1bOP"},
    {"kf2", "\x1bOQ"},
    {"kf3", "\x1bOR"},
    {"kf4", "\x1bOS"},
    {"kf5", "\x1b[15~"},
    {"kf6", "\x1b[17~"},
    {"kf7", "\x1b[18~"},
    {"kf8", "\x1b[19~"},
    {"kf9", "\x1b[20~"},
    {"kf10", "\x1b[21~"},
    {"kf11", "\x1b[23~"},
    {"kf12", "\x1b[24~"},
    {"kcbt", "\x1b[Z"},
    {"kLFT5", "\x1b[1;5D"},
    {"kRIT5", "\x1b[1;5C"},
    {"kEND5", "\x1b[1;5F"},
    {"kHOM5", "\x1b[1;5H"},
    {"kPRV5", "\x1b[5;5~"},
    {"kNXT5", "\x1b[6;5~"},
    {"kent", "\x1bOM"},
    {"ka1", "\x1bOw"},
    {"ka3", "\x1bOy"},
    {"kc1", "\x1bOq"},
    {"kc3", "\x1bOs"},
};

// The lines and cols here are the entry's fixed defaults, not the size of the actual window.
constexpr NumberCapability kNumbers[] = {
    {"colors", 256},
    {"pairs", 65536},
    {"lines", 24},
    {"cols", 80},
};

// With am and xenl, a character in the last column leaves the wrap pending until the next one;
// with bce, erased cells take the current background colour.
constexpr const char* kFlags[] = {"am", "bce", "xenl"};

class BuiltIn final : public TerminalDescription {
 public:
  const char* String(const char* name) const override {
    for (const StringCapability& capability : kStrings) {
      // The comparison is case-sensitive, as terminfo names are: kEND5 and kend are different
      // keys.
      if (std::strcmp(capability.name, name) == 0) return capability.value;
    }
    return nullptr;
  }
  int Number(const char* name) const override {
    for (const NumberCapability& capability : kNumbers) {
      if (std::strcmp(capability.name, name) == 0) return capability.value;
    }
    // Zero stands for absent, which is unambiguous only while no row in the table holds 0.
    return 0;
  }
  bool Flag(const char* name) const override {
    for (const char* flag : kFlags) {
      if (std::strcmp(flag, name) == 0) return true;
    }
    return false;
  }
};

}  // namespace

const TerminalDescription& BuiltInXterm256Color() {
  // Built on the first call and kept until the program exits, so callers may hold the reference
  // but must not delete it.
  static const BuiltIn description;
  return description;
}

}  // namespace quorbis
