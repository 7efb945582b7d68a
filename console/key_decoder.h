// Terminal input bytes -> PC keys.
//
// Single bytes have fixed meanings: CR and LF are Enter (13), DEL and BS are
// Backspace (8), other control bytes are the Ctrl-letter codes, printable
// ASCII is itself, and in a UTF-8 locale a typed character becomes the PC
// byte whose glyph it is. Sequences that start with ESC are looked up among
// the sequences defined for the terminal (from its terminfo entry, then the
// common xterm, VT220, Linux console and rxvt forms); any other sequence, and
// Alt plus a key (ESC and the key arriving together), is dropped whole so
// that it never turns into Esc plus letters.
//
// A lone ESC at the end of a read may be the start of a sequence whose rest is
// still on its way: the decoder then waits (`Waiting`); the terminal gives it
// the escape delay to arrive and calls `Expire` when nothing came, which makes
// the ESC the Esc key. A letter that arrives in a later read after a lone ESC
// is Esc followed by that letter, however quickly it came.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

namespace quorbis {

// How long a lone ESC waits for the rest of a sequence, in milliseconds:
// the default, and the bounds of what the environment may set.
inline constexpr int DefaultEscapeDelayMs = 25;
inline constexpr int ShortestEscapeDelayMs = 1;
inline constexpr int LongestEscapeDelayMs = 10000;

// The escape delay that ESCDELAY (its value, or nullptr when unset) asks
// for: a whole number of milliseconds, held within the bounds above. Anything
// that is not such a number leaves the default.
int EscapeDelayFrom(const char* value);

struct KeySequence {
  std::string_view bytes;
  PcKey key;
};

struct TerminfoKey {
  const char* capability;  // terminfo capability name, standard or extended
  PcKey key;
};

// The keys the program knows by their terminfo names (kcuu1, kLFT5, ...).
const std::vector<TerminfoKey>& TerminfoKeys();
// The Home and End of xterm, VT220 and PuTTY. Terminals that call themselves
// xterm-256color send either pair (Windows Terminal, PuTTY over ssh), so these
// mean Home and End whatever the terminal's entry says.
const std::vector<KeySequence>& HomeAndEndSequences();
// What xterm, tmux, screen, VT220, the Linux console and rxvt send for the
// other keys, with and without application cursor mode.
const std::vector<KeySequence>& StandardSequences();

// A terminal's key strings by capability name ("khome" -> "\x1b[1~"), as
// its terminfo entry gives them.
using KeyStrings = std::map<std::string, std::string, std::less<>>;

class KeyDecoder {
 public:
  enum class Encoding { Utf8, Ascii };

  explicit KeyDecoder(Encoding encoding) : encoding_(encoding) {}

  // Everything a terminal with these key strings may send: the Home and End
  // sequences, then the keys of TerminfoKeys() that `entry` names, then the
  // standard forms for what is still undefined.
  void DefineTerminalKeys(const KeyStrings& entry);
  // The same without an entry: the Home and End and the standard forms.
  void DefineStandardSequences() { DefineTerminalKeys({}); }

  // The terminal sends `bytes` for `key`. The first definition of a byte
  // string holds. Strings that do not start with ESC, or are ESC alone, are
  // ignored: single bytes keep their fixed meanings.
  void Define(std::string_view bytes, PcKey key);
  bool Defines(std::string_view bytes) const;

  // Bytes that arrived together, in one read.
  void Feed(std::string_view bytes);
  // True while the start of a sequence (or of a UTF-8 character) waits for
  // the bytes that may complete it.
  bool Waiting() const { return !pending_.empty(); }
  // Nothing more arrived in time: decode what waits as it is.
  void Expire();

  std::optional<PcKey> Next();
  bool HasKey() const { return !keys_.empty(); }

 private:
  enum class Kind { Key, Drop, Incomplete };
  struct Step {
    Kind kind;
    size_t length = 0;
    PcKey key{};
  };

  void Decode(bool expired);
  Step DecodeEscape(std::string_view rest) const;
  Step DecodeMultibyte(std::string_view rest) const;
  Step DecodeByte(std::string_view rest) const;
  // `bytes` is a defined sequence, begins with one, or could grow into one.
  bool CouldBeSequence(std::string_view bytes) const;

  Encoding encoding_;
  std::map<std::string, PcKey, std::less<>> sequences_;
  std::string pending_;
  std::deque<PcKey> keys_;
};

}  // namespace quorbis
