// The built-in description of xterm-256color against the installed entry,
// over a scripted run of the program: every frame the terminal is sent is
// the same byte for byte, on a terminal of 25 rows and on one of 24.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/frame_writer.h"
#include "console/terminfo_controls.h"
#include "console/xterm_description.h"
#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

class BuiltInTerminalTest : public ProgramTest {
 protected:
  // The screens of a run through the pages, every field display, a typed
  // command, the help screen, a path edited in both cursor modes, a flag set
  // and the save question.
  std::vector<Screen> ScriptedScreens() {
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", 25));
    WriteWholeFile(forumData_, MakeForumData(25));
    terminal_.Type("\r\r\r\t\t\t\t\t\t1\bP\r?\rx");
    terminal_.Type("\t\t\t2\rA\rC:\\ORV\\MSGS");  // the path of forum 2, typed over
    terminal_.Press(PcKey::Extended(Scan::Home));
    terminal_.Press(PcKey::Extended(Scan::Del));
    terminal_.Press(PcKey::Extended(Scan::Ins));  // the block cursor
    terminal_.Type("C");
    terminal_.Press(PcKey::Extended(Scan::Ins));
    terminal_.Press(PcKey::Extended(Scan::CtrlRight));
    terminal_.Press(PcKey::Extended(Scan::End));
    terminal_.Type("\rx\t\t\t3\rb\ry\rQ\rN\r");  // a refused path, a flag set
    EXPECT_EQ(Run(""), ExitNormal);
    return terminal_.screens();
  }
};

TEST_F(BuiltInTerminalTest, SendsWhatTheInstalledEntrySendsFrameForFrame) {
  const std::optional<TerminalControls> installed = ControlsOfTerminalType(BuiltInTerminalType);
  if (!installed) GTEST_SKIP() << "no terminfo entry for " << BuiltInTerminalType << " here";
  const TerminalControls builtIn = ControlsOf(BuiltInXterm256Color());
  const std::vector<Screen> screens = ScriptedScreens();
  ASSERT_GT(screens.size(), 40u);
  for (const bool utf8 : {true, false}) {
    const auto glyphs = GlyphBytes(utf8, [](char32_t) { return true; });
    for (const int rows : {Screen::Rows, Screen::Rows - 1}) {
      SCOPED_TRACE(::testing::Message() << rows << " rows, " << (utf8 ? "UTF-8" : "ASCII"));
      FrameWriter fromEntry(*installed, glyphs, rows, Screen::Columns);
      FrameWriter fromBuiltIn(builtIn, glyphs, rows, Screen::Columns);
      for (size_t frame = 0; frame < screens.size(); ++frame) {
        ASSERT_EQ(fromBuiltIn.Update(screens[frame]), fromEntry.Update(screens[frame]))
            << "frame " << frame;
      }
      EXPECT_EQ(fromBuiltIn.Notice("Please enlarge"), fromEntry.Notice("Please enlarge"));
    }
  }
}

}  // namespace
}  // namespace quorbis::testing
