// `quorbis set` against the edit dialog: the same selection and value, typed
// in the editor and saved, or given on the command line, leave the same
// bytes in the forum data file.
#include <gtest/gtest.h>

#include <filesystem>

#include "startup/program_fixture.h"
#include "tools/commands/run_tool.h"

namespace quorbis::testing {
namespace {

class SetAgainstDialogTest : public ProgramTest {
 protected:
  int RunSet(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "set");
    arguments.insert(arguments.end(), {"--board", boardDir_});
    const std::vector<std::string_view> words(arguments.begin(), arguments.end());
    StringSink out;
    StringSink err;
    ToolContext context{programDir_, DriveMap{}, out, err, 0};
    return RunTool(ToolCommand::Set, std::span(words).subspan(1), context);
  }
};

TEST_F(SetAgainstDialogTest, TheSameEditGivesTheSameFile) {
  std::filesystem::create_directories(root_ / "C/ORV/MSGS");
  struct Case {
    const char* selection;
    int tabs;           // to the field display of the item
    const char* item;   // its letter in that display
    const char* typed;  // the value as typed in the dialog
    std::string assignment;
    int status;  // of set
  };
  const Case cases[] = {
      {"1-3", 0, "c", "y", "AutoReJoin=y", 0},
      {"2", 0, "b", "n", "KeepUploadsInForum=N", 0},  // already N: no change
      {"1,3", 1, "g", "400", "MaxMessageLines=400", 0},
      {"2-3", 2, "e", "9", "ExtendTimeFactor=9", 0},
      {"1-3", 2, "f", "12", "ForumSysopLevel= 12 ", 0},
      {"1,3", 3, "a", "c:\\orv\\msgs", "ForumDirPath=c:\\orv\\msgs", 0},
      {"2", 3, "b", ">:", "QuoteCharacter=>:", 0},
      {"3", 4, "b", "general", "MessageFileName=general", 0},
      {"1-2", 4, "a", "\\orv", "GenDirPath=\\orv", 0},
      {"1-3", 5, "b", "12/31/95", "SubscriptionDate=12/31/95", 0},
      // What the dialog drops without a word, set refuses: neither writes.
      {"1-3", 1, "g", "900", "MaxMessageLines=900", 1},
      {"1", 3, "a", "c:\\orv\\none", "ForumDirPath=c:\\orv\\none", 1},
      {"1", 0, "a", "x", "KeepUploadsPrivate=x", 1},
  };
  const std::string original = MakeForumData(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    WriteWholeFile(forumData_, original);
    terminal_ = RecordingTerminal();
    std::string keys = std::string(static_cast<size_t>(c.tabs), '\t') + c.selection + "\r" +
                       c.item + "\r" + c.typed + "\r";
    // A refused path shows its message and waits for a key.
    if (c.status != 0 && c.tabs == 3) keys += "x";
    EXPECT_EQ(Run(keys + "Q\rY\r"), ExitNormal);
    const std::string edited = ReadWholeFile(forumData_);

    WriteWholeFile(forumData_, original);
    EXPECT_EQ(RunSet({c.selection, c.assignment}), c.status);
    EXPECT_EQ(ReadWholeFile(forumData_), edited);
    if (c.status == 0 && c.assignment != "KeepUploadsInForum=N") {
      EXPECT_NE(edited, original);
    }
  }
}

}  // namespace
}  // namespace quorbis::testing
