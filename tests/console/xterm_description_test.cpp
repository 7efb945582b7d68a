// The built-in description of xterm-256color holds, for every capability
// the program reads from a description, what the installed entry holds.
#include "console/xterm_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "console/terminfo_controls.h"
#include "console/terminfo_keys.h"

namespace quorbis {
namespace {

// A description that notes each name it is asked for.
class Noting final : public TerminalDescription {
 public:
  explicit Noting(const TerminalDescription& inner) : inner_(inner) {}
  const char* String(const char* name) const override {
    strings.insert(name);
    return inner_.String(name);
  }
  int Number(const char* name) const override {
    numbers.insert(name);
    return inner_.Number(name);
  }
  bool Flag(const char* name) const override {
    flags.insert(name);
    return inner_.Flag(name);
  }
  mutable std::set<std::string> strings, numbers, flags;

 private:
  const TerminalDescription& inner_;
};

std::string Shown(const char* value) { return value == nullptr ? "(none)" : value; }

TEST(XtermDescriptionTest, HoldsWhatTheInstalledEntryHoldsForEverythingTheProgramReads) {
  const TerminalDescription& builtIn = BuiltInXterm256Color();
  const bool installed = terminfo::WithEntry(BuiltInTerminalType, [&] {
    Noting entry(LoadedEntry());
    ControlsOf(entry);
    KeyStringsOf(entry);
    // The size the terminal takes where it tells none.
    entry.Number("lines");
    entry.Number("cols");
    ASSERT_GT(entry.strings.size(), 60u);
    for (const std::string& name : entry.strings) {
      EXPECT_EQ(Shown(builtIn.String(name.c_str())), Shown(entry.String(name.c_str()))) << name;
    }
    for (const std::string& name : entry.numbers) {
      EXPECT_EQ(builtIn.Number(name.c_str()), entry.Number(name.c_str())) << name;
    }
    for (const std::string& name : entry.flags) {
      EXPECT_EQ(builtIn.Flag(name.c_str()), entry.Flag(name.c_str())) << name;
    }
  });
  if (!installed) GTEST_SKIP() << "no terminfo entry for " << BuiltInTerminalType << " here";
}

TEST(XtermDescriptionTest, NamesItDoesNotHoldAreAbsent) {
  const TerminalDescription& builtIn = BuiltInXterm256Color();
  EXPECT_EQ(builtIn.String("smcup"), nullptr);
  EXPECT_EQ(builtIn.Number("it"), 0);
  EXPECT_FALSE(builtIn.Flag("hc"));
  EXPECT_EQ(Plain(builtIn, "flash"), "\x1b[?5h\x1b[?5l");  // without its delay
}

}  // namespace
}  // namespace quorbis
