/*
 * Feeds raw terminal bytes to KeyDecoder and checks the PC keys that come out. The table tests go
 * through Decode, which builds a fresh decoder with the standard sequences for every row. The
 * tests of terminal entries instead load key strings with DefineTerminalKeys and call Keys
 * repeatedly on one decoder, so state left by one call is still there in the next. Sequences must
 * be defined before the first Feed, and finished keys are taken out with Next until it returns
 * nothing.
 */
#include "console/key_decoder.h"

#include "console/terminfo_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbis {
namespace {

// Takes an int so that codes above 127, such as 0x82 for e acute, can be written plainly and
// narrowed here.
PcKey C(int code) { return PcKey::Char(static_cast<uint8_t>(code)); }
// Keys without a character are told apart by scan code: X(72) is Up, while C(72) would be the
// letter H.
PcKey X(int scan) { return PcKey::Extended(static_cast<uint8_t>(scan)); }

// Each string is one read; "<expire>" stands for the escape delay passing
// without input.
std::vector<PcKey> Decode(const std::vector<std::string>& reads,
                          KeyDecoder::Encoding encoding = KeyDecoder::Encoding::Utf8) {
  KeyDecoder decoder(encoding);
  decoder.DefineStandardSequences();
  std::vector<PcKey> keys;
  for (const std::string& read : reads) {
    if (read == "<expire>") {
      decoder.Expire();
    } else {
      // Keys are drained after every read, not once at the end, but bytes of an unfinished
      // sequence stay in the decoder. That is how "\x1b[1;" followed by "5D" still becomes the
      // single key X(115).
      decoder.Feed(read);
    }
    while (auto key = decoder.Next()) keys.push_back(*key);
  }
  return keys;
}

struct Case {
  const char* what;
  std::vector<std::string> reads;
  std::vector<PcKey> keys;
};

TEST(KeyDecoderTest, DecodesTheKeysOfTheKeyTable) {
  // The NUL row passes an explicit length of 3, because a string built from the bare literal would
  // end at the NUL and lose the b. Several strings may map to one key: ESC [ A and ESC O A both
  // give 72.
  const std::vector<Case> cases = {
      {"CR is Enter", {"\r"}, {C(13)}},
      {"LF is Enter", {"\n"}, {C(13)}},
      {"CR LF together is one Enter", {"\r\n"}, {C(13)}},
      {"DEL is Backspace", {"\x7f"}, {C(8)}},
      {"BS is Backspace", {"\b"}, {C(8)}},
      {"Tab", {"\t"}, {C(9)}},
      {"Ctrl-letters", {"\x01\x11\x13\x16\x19"}, {C(1), C(17), C(19), C(22), C(25)}},
      {"NUL is dropped", {std::string("a\0b", 3)}, {C('a'), C('b')}},
      {"printable ASCII", {"Az9 ~"}, {C('A'), C('z'), C('9'), C(' '), C('~')}},
      {"arrows, normal and application mode",
       {"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD"},
       {X(72), X(80), X(77), X(75), X(72), X(75)}},
      {"editing keys",
       {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
       {X(71), X(79), X(71), X(79), X(82), X(83), X(73), X(81)}},
      {"function keys",
       {"\x1bOP\x1b[15~\x1b[21~\x1b[23~\x1b[24~"},
       {X(59), X(63), X(68), X(133), X(134)}},
      {"Linux console F1 and F5", {"\x1b[[A\x1b[[E"}, {X(59), X(63)}},
      {"Shift-Tab", {"\x1b[Z"}, {X(15)}},
      {"Ctrl with cursor keys",
       {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H\x1b[5;5~\x1b[6;5~"},
       {X(115), X(116), X(117), X(119), X(132), X(118)}},
      {"rxvt Ctrl-Left and Ctrl-Right", {"\x1bOd\x1bOc"}, {X(115), X(116)}},
  };
  // The row's label is printed on a mismatch, and EXPECT lets the remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.keys) << c.what;
}

TEST(KeyDecoderTest, TellsEscFromSequencesAndAltKeys) {
  // Where a read ends decides the meaning of ESC. In one read, ESC x is an Alt key and vanishes;
  // with x in the next read, it is Esc and then x. A following "[A" or "OA" still joins an earlier
  // ESC, but "Ox" matches no sequence, so all three bytes come out as keys, whereas ESC O x within
  // one read is dropped whole.
  const std::vector<Case> cases = {
      {"lone Esc waits, then is Esc", {"\x1b", "<expire>"}, {C(27)}},
      {"Esc, then a letter in a later read", {"\x1b", "x"}, {C(27), C('x')}},
      {"Esc, then a letter after the delay", {"\x1b", "<expire>", "x"}, {C(27), C('x')}},
      {"Esc and a letter together are Alt-letter, dropped", {"\x1bxy"}, {C('y')}},
      {"Alt with a UTF-8 letter is dropped", {"\x1b\xc3\xa9z"}, {C('z')}},
      {"a sequence split over two reads", {"\x1b", "[A"}, {X(72)}},
      {"an application-mode sequence split after ESC", {"\x1b", "OA"}, {X(72)}},
      {"Esc, then O and a letter that make no sequence", {"\x1b", "Ox"}, {C(27), C('O'), C('x')}},
      {"a sequence split inside its parameters", {"\x1b[1;", "5D"}, {X(115)}},
      {"two Esc together", {"\x1b\x1b", "<expire>"}, {C(27), C(27)}},
      {"unknown CSI sequence dropped whole", {"\x1b[1;3Da"}, {C('a')}},
      {"unknown SS3 sequence dropped whole", {"\x1bOxb"}, {C('b')}},
      {"unknown Linux console form dropped whole", {"\x1b[[Zc"}, {C('c')}},
      {"a partial sequence that never completes is dropped",
       {"\x1b[1;", "<expire>", "d"},
       {C('d')}},
      {"a CSI broken off by a control byte", {"\x1b[1\r"}, {C(13)}},
      {"an endless parameter list is dropped", {"\x1b[" + std::string(40, '1'), "e"}, {C('e')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.keys) << c.what;
}

TEST(KeyDecoderTest, TurnsTypedCharactersBackIntoPcBytes) {
  // Some literals are split before the "a" because a hex escape takes in every hex digit that
  // follows, so "\xac" and "a" must not touch. Dropped input must leave the decoder ready for the
  // next character, which the trailing "a" proves.
  const std::vector<Case> cases = {
      {"e acute", {"\xc3\xa9"}, {C(0x82)}},
      {"pound sign and box line", {"\xc2\xa3\xe2\x94\x80"}, {C(0x9C), C(0xC4)}},
      {"a character split over two reads", {"\xe2\x96", "\x91"}, {C(0xB0)}},
      {"no PC glyph: euro sign dropped",
       {"\xe2\x82\xac"
        "a"},
       {C('a')}},
      {"a control code's glyph is not a key",
       {"\xe2\x98\xba"
        "a"},
       {C('a')}},
      {"stray continuation byte dropped",
       {"\x80"
        "a"},
       {C('a')}},
      {"overlong form dropped",
       {"\xc0\xaf"
        "a"},
       {C('a')}},
      {"lead byte broken off by ASCII",
       {"\xc3"
        "a"},
       {C('a')}},
      {"incomplete character at the end dropped", {"\xe2\x94", "<expire>"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.keys) << c.what;

  // The same two bytes give 0x82 in UTF-8 mode; here both are discarded and just the ASCII letter
  // remains.
  EXPECT_EQ(Decode({"\xc3\xa9"
                    "a"},
                   KeyDecoder::Encoding::Ascii),
            std::vector<PcKey>{C('a')})
      << "outside UTF-8 high bytes are dropped";
}

TEST(KeyDecoderTest, WaitsOnlyForWhatCanStillComplete) {
  KeyDecoder decoder(KeyDecoder::Encoding::Utf8);
  decoder.DefineStandardSequences();
  // One read holds a finished key and the start of a sequence. Waiting reports the unfinished part
  // even though 'a' is ready to be taken.
  decoder.Feed("a\x1b[1;5");
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_EQ(decoder.Next(), C('a'));
  EXPECT_FALSE(decoder.Next().has_value()) << "nothing before the sequence is complete";
  decoder.Feed("D");
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(decoder.Next(), X(115));

  decoder.Feed("\x1b[A");
  // Checked before Next is called, so a key that is queued but not yet taken does not count as
  // waiting.
  EXPECT_FALSE(decoder.Waiting()) << "a complete sequence needs no delay";
}

// Works on the caller's decoder, so bytes left incomplete by one call are continued by the next.
// It never calls Expire.
std::vector<PcKey> Keys(KeyDecoder& decoder, std::string_view bytes) {
  decoder.Feed(bytes);
  std::vector<PcKey> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

TEST(KeyDecoderTest, TheEntrysKeysComeBeforeTheStandardForms) {
  KeyDecoder decoder(KeyDecoder::Encoding::Utf8);
  // DefineStandardSequences is not called here, yet ESC [ A decodes as Up below, so
  // DefineTerminalKeys must bring in the standard forms behind the entry's own.
  decoder.DefineTerminalKeys({{"kf12", "\x1b[11~"},  // what this terminal says it sends
                              {"kLFT5", "\x1b[q"},
                              {"kcuu1", "k"},        // single bytes keep their meaning
                              {"kfnd", "\x1b[A"}});  // a key the program does not know
  EXPECT_TRUE(decoder.Defines("\x1b[A"));
  // Had the entry's one-byte string been accepted, typing the letter k would move the cursor up.
  EXPECT_FALSE(decoder.Defines("k"));
  EXPECT_EQ(Keys(decoder, "\x1b[11~\x1b[qk\x1b[A"),
            (std::vector<PcKey>{X(Scan::F12), X(Scan::CtrlLeft), C('k'), X(Scan::Up)}));
}

TEST(KeyDecoderTest, HomeAndEndHoldWhateverTheEntrySays) {
  // Entries that give these strings to other keys exist (ncr160vt100pp has
  // Ins and Del on ESC [ 1 ~ and ESC [ 4 ~, aaa has F8 and F6 on ESC O H and
  // ESC O F); a terminal sending them as Home and End under another name must
  // still get Home and End.
  KeyDecoder decoder(KeyDecoder::Encoding::Utf8);
  // All six common Home and End strings are claimed by other keys here, while the entry's real
  // Home and End use strings of their own.
  decoder.DefineTerminalKeys({{"kich1", "\x1b[1~"},
                              {"kdch1", "\x1b[4~"},
                              {"kf8", "\x1bOH"},
                              {"kf6", "\x1bOF"},
                              {"kpp", "\x1b[H"},
                              {"knp", "\x1b[F"},
                              {"khome", "\x1b[7~"},
                              {"kend", "\x1b[8~"}});
  EXPECT_EQ(Keys(decoder, "\x1b[1~\x1b[4~\x1bOH\x1bOF\x1b[H\x1b[F"),
            (std::vector<PcKey>{X(Scan::Home), X(Scan::End), X(Scan::Home), X(Scan::End),
                                X(Scan::Home), X(Scan::End)}));
  EXPECT_EQ(Keys(decoder, "\x1b[7~\x1b[8~"), (std::vector<PcKey>{X(Scan::Home), X(Scan::End)}))
      << "the entry's own Home and End work as well";
  // Insert lost ESC [ 1 ~ to Home but is still reached by ESC [ 2 ~. F1 to F10 have consecutive
  // scan codes from 59, so F1 + 5 is F6 (64) and F1 + 7 is F8 (66).
  EXPECT_EQ(Keys(decoder, "\x1b[2~\x1b[3~\x1b[17~\x1b[19~"),
            (std::vector<PcKey>{X(Scan::Ins), X(Scan::Del), X(Scan::F1 + 5), X(Scan::F1 + 7)}))
      << "the keys that lost their string keep the standard one";
}

TEST(KeyDecoderTest, EveryTerminfoNameHasAStandardSequenceForItsKey) {
  // So a terminal whose entry lacks a key (TERM=screen has no kLFT5) still
  // gets it. The keypad's corner keys are the same keys as Home and friends.
  for (const TerminfoKey& named : TerminfoKeys()) {
    // The match is on the key, not on the string, so several capabilities may be covered by one
    // sequence, and a hit in either list is enough.
    bool found = false;
    for (const auto* list : {&HomeAndEndSequences(), &StandardSequences()}) {
      for (const KeySequence& sequence : *list) found |= sequence.key == named.key;
    }
    EXPECT_TRUE(found) << named.capability;
  }
}

TEST(KeyDecoderTest, EscapeDelayFromTheEnvironment) {
  struct DelayCase {
    const char* value;
    int delay;
  };
  // Unset, empty or not purely digits falls back to 25, so "12ms" is not read as 12. Numbers are
  // held within 1 to 10000: "0" becomes 1, and a value too long for an int becomes 10000 instead
  // of overflowing.
  const std::vector<DelayCase> cases = {
      {nullptr, 25},    {"", 25},         {"300", 300},
      {"25", 25},       {"1", 1},         {"0", 1},
      {"10000", 10000}, {"10001", 10000}, {"99999999999999999999999", 10000},
      {"-5", 25},       {"12ms", 25},     {" 50", 25},
      {"0x10", 25},     {"007", 7},
  };
  for (const DelayCase& c : cases) {
    EXPECT_EQ(EscapeDelayFrom(c.value), c.delay) << (c.value ? c.value : "unset");
  }
}

// The terminal types sysops reach their host with: each key the entry names
// decodes as that key, whether its bytes arrive in one read or one by one
// (a slow link), so the sequences tmux cannot send (PuTTY's ESC [ 1 ~ for
// Home, rxvt's ESC [ 7 ~ and ESC O d) are checked from the entry itself.
class TerminalEntryTest : public testing::TestWithParam<const char*> {};

TEST_P(TerminalEntryTest, EveryKeyOfTheEntryDecodesAsThatKey) {
  // Entries come from the host's terminfo database, so a missing one skips this terminal instead
  // of failing it.
  std::optional<KeyStrings> entry = KeyStringsOfEntry(GetParam());
  if (!entry) {
    GTEST_SKIP() << "no terminfo entry for " << GetParam()
                 << " on this host; Debian's ncurses-term package holds it";
  }
  // The keys of the editing journey must all be there.
  for (const char* capability :
       {"kcub1", "kcuf1", "khome", "kend", "kdch1", "kich1", "kf1", "knp"}) {
    EXPECT_TRUE(entry->contains(capability)) << capability;
  }
  // One decoder serves every key of the entry, so bytes left over from one sequence would spoil
  // the next.
  KeyDecoder decoder(KeyDecoder::Encoding::Utf8);
  decoder.DefineTerminalKeys(*entry);
  for (const TerminfoKey& named : TerminfoKeys()) {
    auto it = entry->find(named.capability);
    // Keys beyond the required eight may be absent from an entry and are passed over.
    if (it == entry->end()) continue;
    const std::string& bytes = it->second;
    EXPECT_EQ(Keys(decoder, bytes), std::vector<PcKey>{named.key}) << named.capability;
    std::vector<PcKey> apart;
    // Each byte is its own read, with no Expire between. For ESC O d, the decoder must hold back
    // ESC and then O; releasing either early would put extra keys in the list and fail the
    // comparison.
    for (char byte : bytes) {
      for (PcKey key : Keys(decoder, std::string_view(&byte, 1))) apart.push_back(key);
    }
    EXPECT_EQ(apart, std::vector<PcKey>{named.key}) << named.capability << " byte by byte";
    // A sequence must end cleanly, without the decoder expecting a longer one.
    EXPECT_FALSE(decoder.Waiting()) << named.capability;
  }
}

INSTANTIATE_TEST_SUITE_P(SysopTerminals, TerminalEntryTest,
                         testing::Values("xterm", "xterm-256color", "putty", "putty-256color",
                                         "screen", "screen-256color", "tmux-256color", "linux",
                                         "rxvt-unicode-256color", "konsole-256color", "st-256color",
                                         "alacritty"),
                         [](const testing::TestParamInfo<const char*>& type) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, so "xterm-256color" becomes "xterm_256color".
                           std::string name = type.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace quorbis
