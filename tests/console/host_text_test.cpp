#include "console/host_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace quorbis {
namespace {

// The locale's character type for the life of the object.
class CharacterTypeLocale {
 public:
  explicit CharacterTypeLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    found_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CharacterTypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  bool found() const { return found_; }

 private:
  std::string previous_;
  bool found_ = false;
};

TEST(HostTextOnScreen, AUtf8TextShowsInTheGlyphsOfThePcCharacterSet) {
  const CharacterTypeLocale utf8("C.UTF-8");
  if (!utf8.found()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    std::string host, shown;
  };
  const Case cases[] = {
      {"/srv/bbs/C/ORV/TMPFORUM.DAT", "/srv/bbs/C/ORV/TMPFORUM.DAT"},
      {"/home/J\xC3\xBCrgen/TMPFORUM.DAT", "/home/J\x81rgen/TMPFORUM.DAT"},  // u umlaut
      {"\xC3\xA9t\xC3\xA9 \xC2\xBD \xE2\x95\x90",
       "\x82t\x82 \xAB \xCD"},                 // e acute, 1/2, double bar
      {"\xCE\xB2\xCE\xBC", "\xE1\xE6"},        // look-alikes: beta, micro
      {"\xE2\x82\xAC \xE4\xB8\xAD", "? ?"},    // no glyph: euro sign, a CJK character
      {"bad \xC3 byte \xFF", "bad ? byte ?"},  // not UTF-8
      {"tab\there\x1b[2J", "tab?here?[2J"},    // control characters never reach the screen
      {"cut \xE2\x82", "cut ??"},              // a character cut short at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostTextOnScreen(c.host), c.shown) << c.host;
  }
}

TEST(HostTextOnScreen, OutsideUtf8OnlyAsciiIsKnown) {
  const CharacterTypeLocale plain("C");
  ASSERT_TRUE(plain.found());
  EXPECT_EQ(HostTextOnScreen("/srv/bbs/ORV"), "/srv/bbs/ORV");
  const std::string shown = HostTextOnScreen("J\xC3\xBCrgen");
  EXPECT_EQ(shown.substr(0, 1), "J");
  EXPECT_EQ(shown.substr(shown.size() - 4), "rgen");
  for (char byte : shown) EXPECT_LT(static_cast<unsigned char>(byte), 0x80u) << shown;
}

}  // namespace
}  // namespace quorbis
