// The board's files as the help screen names them: clean absolute host
// paths, however the board directory was given.
#include <gtest/gtest.h>

#include <filesystem>

#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

class ShownPathsTest : public ProgramTest {
 protected:
  // The help screen's rows of the three files after a run with `arguments`
  // from the current directory `cwd`.
  std::vector<std::string> FilesShown(const std::vector<std::string>& arguments,
                                      const std::string& cwd, const std::string& programPath = "") {
    terminal_ = RecordingTerminal();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    const int status = Run(arguments, "?\rxQ\r", programPath);
    std::filesystem::current_path(before);
    EXPECT_EQ(status, ExitNormal);
    for (const Screen& screen : terminal_.screens()) {
      if (screen.RowText(22).rfind("Press [Any Key] To Continue", 0) != 0) continue;
      std::vector<std::string> rows;
      for (int row = 18; row <= 20; ++row) {
        std::string text = screen.RowText(row);
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
      }
      return rows;
    }
    return {"no help screen"};
  }
};

TEST_F(ShownPathsTest, TheBoardDirectoryIsShownAsACleanAbsolutePath) {
  const std::vector<std::string> expected = {" Board Directory : " + boardDir_,
                                             " Forum Data File : " + forumData_,
                                             " Working Copy    : " + workCopy_};
  struct Case {
    const char* argument;  // nothing: no argument
    std::string cwd;
  };
  const Case cases[] = {
      {".", boardDir_},
      {"./", boardDir_},
      {".//.", boardDir_},
      {"..\\ORV", boardDir_},
      {"C/ORV/.", root_.path()},
      {"C//ORV/", root_.path()},
      {"C/ORV/../ORV", root_.path()},
      {nullptr, boardDir_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument ? c.argument : "no argument");
    std::vector<std::string> arguments;
    if (c.argument != nullptr) arguments.push_back(c.argument);
    EXPECT_EQ(FilesShown(arguments, c.cwd), expected);
  }
  for (const std::string& absolute : {boardDir_ + "/.", boardDir_ + "/", boardDir_ + "/../ORV/"}) {
    SCOPED_TRACE(absolute);
    EXPECT_EQ(FilesShown({absolute}, root_.path()), expected);
  }
  // A copy of the program in the board directory, started from elsewhere.
  EXPECT_EQ(FilesShown({}, root_.path(), boardDir_ + "/./quorbis"), expected);
}

}  // namespace
}  // namespace quorbis::testing
