#include "console/key_decoder.h"

#include <algorithm>

#include "support/cp437.h"

namespace quorbis {

namespace {

constexpr char kEsc = '\x1b';
// A sequence that has not ended after this many bytes is not one: it is
// dropped rather than held without end.
constexpr size_t kLongestSequence = 32;

PcKey Ext(uint8_t scan) { return PcKey::Extended(scan); }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

int EscapeDelayFrom(const char* value) {
  if (value == nullptr || *value == '\0') return DefaultEscapeDelayMs;
  long long delay = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return DefaultEscapeDelayMs;
    // Past the upper bound the rest of the digits change nothing.
    if (delay <= LongestEscapeDelayMs) delay = delay * 10 + (*p - '0');
  }
  return static_cast<int>(
      std::clamp<long long>(delay, ShortestEscapeDelayMs, LongestEscapeDelayMs));
}

const std::vector<TerminfoKey>& TerminfoKeys() {
  // clang-format off
  static const std::vector<TerminfoKey> keys = {
      {"kcuu1", Ext(Scan::Up)},       {"kcud1", Ext(Scan::Down)},
      {"kcub1", Ext(Scan::Left)},     {"kcuf1", Ext(Scan::Right)},
      {"khome", Ext(Scan::Home)},     {"kend", Ext(Scan::End)},
      {"kpp", Ext(Scan::PgUp)},       {"knp", Ext(Scan::PgDn)},
      {"kich1", Ext(Scan::Ins)},      {"kdch1", Ext(Scan::Del)},
      {"kf1", Ext(Scan::F1)},         {"kf2", Ext(Scan::F1 + 1)},
      {"kf3", Ext(Scan::F1 + 2)},     {"kf4", Ext(Scan::F1 + 3)},
      {"kf5", Ext(Scan::F1 + 4)},     {"kf6", Ext(Scan::F1 + 5)},
      {"kf7", Ext(Scan::F1 + 6)},     {"kf8", Ext(Scan::F1 + 7)},
      {"kf9", Ext(Scan::F1 + 8)},     {"kf10", Ext(Scan::F10)},
      {"kf11", Ext(Scan::F11)},       {"kf12", Ext(Scan::F12)},
      {"kcbt", Ext(Scan::ShiftTab)},  {"kLFT5", Ext(Scan::CtrlLeft)},
      {"kRIT5", Ext(Scan::CtrlRight)}, {"kEND5", Ext(Scan::CtrlEnd)},
      {"kHOM5", Ext(Scan::CtrlHome)}, {"kPRV5", Ext(Scan::CtrlPgUp)},
      {"kNXT5", Ext(Scan::CtrlPgDn)}, {"kent", PcKey::Char(13)},
      {"ka1", Ext(Scan::Home)},       {"ka3", Ext(Scan::PgUp)},
      {"kc1", Ext(Scan::End)},        {"kc3", Ext(Scan::PgDn)},
  };
  // clang-format on
  return keys;
}

const std::vector<KeySequence>& HomeAndEndSequences() {
  // clang-format off
  static const std::vector<KeySequence> sequences = {
      {"\x1b[H", Ext(Scan::Home)},  {"\x1b[F", Ext(Scan::End)},
      {"\x1bOH", Ext(Scan::Home)},  {"\x1bOF", Ext(Scan::End)},
      {"\x1b[1~", Ext(Scan::Home)}, {"\x1b[4~", Ext(Scan::End)},
  };
  // clang-format on
  return sequences;
}

const std::vector<KeySequence>& StandardSequences() {
  // clang-format off
  static const std::vector<KeySequence> sequences = {
      // Cursor keys, normal and application mode.
      {"\x1b[A", Ext(Scan::Up)}, {"\x1b[B", Ext(Scan::Down)},
      {"\x1b[C", Ext(Scan::Right)}, {"\x1b[D", Ext(Scan::Left)},
      {"\x1bOA", Ext(Scan::Up)}, {"\x1bOB", Ext(Scan::Down)},
      {"\x1bOC", Ext(Scan::Right)}, {"\x1bOD", Ext(Scan::Left)},
      // Editing keys: xterm, VT220 and tmux, rxvt's Home and End.
      {"\x1b[7~", Ext(Scan::Home)}, {"\x1b[8~", Ext(Scan::End)},
      {"\x1b[2~", Ext(Scan::Ins)}, {"\x1b[3~", Ext(Scan::Del)},
      {"\x1b[5~", Ext(Scan::PgUp)}, {"\x1b[6~", Ext(Scan::PgDn)},
      {"\x1b[Z", Ext(Scan::ShiftTab)},
      // Function keys: xterm's SS3 F1-F4, VT220's and rxvt's CSI forms, the
      // Linux console's F1-F5.
      {"\x1bOP", Ext(Scan::F1)}, {"\x1bOQ", Ext(Scan::F1 + 1)},
      {"\x1bOR", Ext(Scan::F1 + 2)}, {"\x1bOS", Ext(Scan::F1 + 3)},
      {"\x1b[11~", Ext(Scan::F1)}, {"\x1b[12~", Ext(Scan::F1 + 1)},
      {"\x1b[13~", Ext(Scan::F1 + 2)}, {"\x1b[14~", Ext(Scan::F1 + 3)},
      {"\x1b[[A", Ext(Scan::F1)}, {"\x1b[[B", Ext(Scan::F1 + 1)},
      {"\x1b[[C", Ext(Scan::F1 + 2)}, {"\x1b[[D", Ext(Scan::F1 + 3)},
      {"\x1b[[E", Ext(Scan::F1 + 4)},
      {"\x1b[15~", Ext(Scan::F1 + 4)}, {"\x1b[17~", Ext(Scan::F1 + 5)},
      {"\x1b[18~", Ext(Scan::F1 + 6)}, {"\x1b[19~", Ext(Scan::F1 + 7)},
      {"\x1b[20~", Ext(Scan::F1 + 8)}, {"\x1b[21~", Ext(Scan::F10)},
      {"\x1b[23~", Ext(Scan::F11)}, {"\x1b[24~", Ext(Scan::F12)},
      // Ctrl with cursor and editing keys: xterm's modifier 5, rxvt's forms.
      {"\x1b[1;5D", Ext(Scan::CtrlLeft)}, {"\x1b[1;5C", Ext(Scan::CtrlRight)},
      {"\x1b[1;5F", Ext(Scan::CtrlEnd)}, {"\x1b[1;5H", Ext(Scan::CtrlHome)},
      {"\x1b[4;5~", Ext(Scan::CtrlEnd)}, {"\x1b[1;5~", Ext(Scan::CtrlHome)},
      {"\x1b[5;5~", Ext(Scan::CtrlPgUp)}, {"\x1b[6;5~", Ext(Scan::CtrlPgDn)},
      {"\x1bOd", Ext(Scan::CtrlLeft)}, {"\x1bOc", Ext(Scan::CtrlRight)},
      {"\x1b[8^", Ext(Scan::CtrlEnd)}, {"\x1b[7^", Ext(Scan::CtrlHome)},
      {"\x1b[5^", Ext(Scan::CtrlPgUp)}, {"\x1b[6^", Ext(Scan::CtrlPgDn)},
      // The keypad's Enter in application mode.
      {"\x1bOM", PcKey::Char(13)},
  };
  // clang-format on
  return sequences;
}

void KeyDecoder::Define(std::string_view bytes, PcKey key) {
  if (bytes.size() < 2 || bytes[0] != kEsc || bytes.size() > kLongestSequence) return;
  sequences_.emplace(std::string(bytes), key);
}

void KeyDecoder::DefineTerminalKeys(const KeyStrings& entry) {
  for (const KeySequence& sequence : HomeAndEndSequences()) Define(sequence.bytes, sequence.key);
  for (const TerminfoKey& named : TerminfoKeys()) {
    auto it = entry.find(named.capability);
    if (it != entry.end()) Define(it->second, named.key);
  }
  for (const KeySequence& sequence : StandardSequences()) Define(sequence.bytes, sequence.key);
}

bool KeyDecoder::Defines(std::string_view bytes) const {
  return sequences_.find(bytes) != sequences_.end();
}

bool KeyDecoder::CouldBeSequence(std::string_view bytes) const {
  for (size_t length = 2; length <= bytes.size() && length <= kLongestSequence; ++length) {
    if (Defines(bytes.substr(0, length))) return true;
  }
  auto it = sequences_.lower_bound(bytes);
  return it != sequences_.end() && it->first.starts_with(bytes);
}

void KeyDecoder::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  // A lone ESC from an earlier read followed by bytes that cannot continue a
  // sequence: the user pressed Esc, then another key.
  if (pending_.size() == 1 && pending_[0] == kEsc && bytes[0] != '[' &&
      !CouldBeSequence(pending_ + std::string(bytes))) {
    keys_.push_back(PcKey::Char(27));
    pending_.clear();
  }
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::Expire() { Decode(true); }

std::optional<PcKey> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Decode(bool expired) {
  size_t position = 0;
  while (position < pending_.size()) {
    std::string_view rest = std::string_view(pending_).substr(position);
    unsigned char byte = static_cast<unsigned char>(rest[0]);
    Step step = byte == static_cast<unsigned char>(kEsc) ? DecodeEscape(rest)
                : byte >= 0x80                           ? DecodeMultibyte(rest)
                                                         : DecodeByte(rest);
    if (step.kind == Kind::Incomplete) {
      if (!expired && rest.size() <= kLongestSequence) break;
      // Nothing more will come: a lone ESC is the Esc key, a partial sequence
      // or character is dropped.
      step = rest.size() == 1 && byte == static_cast<unsigned char>(kEsc)
                 ? Step{Kind::Key, 1, PcKey::Char(27)}
                 : Step{Kind::Drop, rest.size()};
    }
    if (step.kind == Kind::Key) keys_.push_back(step.key);
    position += step.length;
  }
  pending_.erase(0, position);
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view rest) const {
  // The longest defined sequence at the start wins.
  for (size_t length = std::min(rest.size(), kLongestSequence); length >= 2; --length) {
    auto it = sequences_.find(rest.substr(0, length));
    if (it != sequences_.end()) return {Kind::Key, length, it->second};
  }
  if (rest.size() == 1 || CouldBeSequence(rest)) return {Kind::Incomplete};

  unsigned char second = static_cast<unsigned char>(rest[1]);
  if (second == '[') {
    // A control sequence: parameter bytes, intermediate bytes, one final
    // byte. The Linux console's "ESC [ [ letter" is one more form.
    if (rest.size() > 2 && rest[2] == '[') {
      return rest.size() > 3 ? Step{Kind::Drop, 4} : Step{Kind::Incomplete};
    }
    size_t i = 2;
    while (i < rest.size() && rest[i] >= 0x30 && rest[i] <= 0x3F) ++i;
    while (i < rest.size() && rest[i] >= 0x20 && rest[i] <= 0x2F) ++i;
    if (i == rest.size()) return {Kind::Incomplete};
    if (rest[i] >= 0x40 && rest[i] <= 0x7E) return {Kind::Drop, i + 1};
    return {Kind::Drop, i};  // broken off: the stray byte is decoded on its own
  }
  if (second == 'O') return rest.size() > 2 ? Step{Kind::Drop, 3} : Step{Kind::Incomplete};
  if (second == static_cast<unsigned char>(kEsc)) return {Kind::Key, 1, PcKey::Char(27)};

  // Alt plus a key: ESC and the key's character arrived together.
  if (second < 0x80 || encoding_ == Encoding::Ascii) return {Kind::Drop, 2};
  Step character = DecodeMultibyte(rest.substr(1));
  if (character.kind == Kind::Incomplete) return character;
  return {Kind::Drop, 1 + character.length};
}

KeyDecoder::Step KeyDecoder::DecodeMultibyte(std::string_view rest) const {
  unsigned char lead = static_cast<unsigned char>(rest[0]);
  if (encoding_ == Encoding::Ascii) return {Kind::Drop, 1};
  size_t length;
  char32_t glyph;
  char32_t smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, glyph = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, glyph = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, glyph = lead & 0x07, smallest = 0x10000;
  } else {
    return {Kind::Drop, 1};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i == rest.size()) return {Kind::Incomplete};
    unsigned char next = static_cast<unsigned char>(rest[i]);
    if (!IsContinuation(next)) return {Kind::Drop, i};
    glyph = (glyph << 6) | (next & 0x3F);
  }
  if (glyph < smallest || glyph > 0x10FFFF || (glyph >= 0xD800 && glyph <= 0xDFFF)) {
    return {Kind::Drop, length};
  }
  // Only glyphs of bytes 128-255 are typed characters; the glyphs of control
  // codes (a typed U+263A is byte 1) would act as Ctrl keys.
  std::optional<uint8_t> code = cp437::FromUnicode(glyph);
  if (!code || *code < 0x80) return {Kind::Drop, length};
  return {Kind::Key, length, PcKey::Char(*code)};
}

KeyDecoder::Step KeyDecoder::DecodeByte(std::string_view rest) const {
  unsigned char byte = static_cast<unsigned char>(rest[0]);
  switch (byte) {
    case 0: return {Kind::Drop, 1};
    case '\r':
      // A terminal in newline mode sends CR LF for Enter.
      if (rest.size() > 1 && rest[1] == '\n') return {Kind::Key, 2, PcKey::Char(13)};
      return {Kind::Key, 1, PcKey::Char(13)};
    case '\n': return {Kind::Key, 1, PcKey::Char(13)};
    case 0x7F:
    case 0x08: return {Kind::Key, 1, PcKey::Char(8)};
    default: return {Kind::Key, 1, PcKey::Char(byte)};
  }
}

}  // namespace quorbis
