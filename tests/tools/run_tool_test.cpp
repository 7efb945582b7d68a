/*
 * Checks what the commands have in common at the command line: the help text, the usage shown for
 * a faulty call, and the exit status when standard output takes no text. The first two tests go
 * through the fixture's Run and look at both outputs and the status. The last one calls RunTool
 * itself, because it has to hand over an output sink that fails while the error sink still works.
 */
#include <gtest/gtest.h>

#include "tool_fixture.h"
#include "tools/commands/tool_help.h"

namespace quorbis::testing {
namespace {

class RunToolTest : public ToolTest {};

TEST_F(RunToolTest, EveryCommandHasItsHelpWithItsUsageLineAndExamples) {
  for (const char* name : {"check", "export", "import", "set", "diff", "restore"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string_view> words{name};
    // The result is dereferenced without a check, so each name in the list above has to be one
    // that FindToolCommand knows.
    const ToolCommand command = *FindToolCommand(words);
    const ToolRun run = Run({name, "--help"}, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Usage: " + UsageLine(SyntaxOf(command)) + "\n\n")) << run.out;
    EXPECT_NE(run.out.find("\nExamples:\n  quorbis "), std::string::npos);
    EXPECT_NE(run.out.find("  -h, --help "), std::string::npos);
    EXPECT_NE(run.out.find("  --version "), std::string::npos);
    // Two results are compared, so the option must be listed for each other command and absent for
    // diff. The two blanks after DIR match the option's row but not the "[--board DIR]" of a usage
    // line.
    EXPECT_EQ(run.out.find("--board DIR  ") != std::string::npos, command != ToolCommand::Diff);
    // Each line but an example's fits a terminal of 80 columns.
    size_t start = 0;
    for (size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = run.out.substr(start, end - start);
      if (!line.starts_with("  quorbis ")) {
        EXPECT_LE(line.size(), 80u) << line;
      }
    }
    EXPECT_NE(CommandSummary().find("  " + UsageLine(SyntaxOf(command)) + "\n      "),
              std::string::npos);
  }
}

TEST_F(RunToolTest, AFaultyCommandLineShowsTheUsageAndIsExitStatusTwo) {
  const ToolRun run = Run({"import"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "quorbis import: import needs FILE\n"
            "Usage: quorbis import FILE [--board DIR] [--json] [--dry-run] [--strict]\n"
            "        [--wait SECONDS]\n"
            "Try 'quorbis import --help'.\n");
  // The first 40 characters end within "--dry-run", so the text after "--dry" is not compared.
  EXPECT_EQ(Run({"check", "--dry-run"}).err.substr(0, 40),
            "quorbis check: check does not take --dry");
}

// Standard output on a full disk: nothing arrives, so no command may end as
// if its text had, whatever it found.
class FullSink : public TextSink {
 public:
  // The expected message ends in the text of ENOSPC: Write gives the reason in errno, Flush in the
  // Error it returns.
  bool Write(std::string_view) override {
    errno = ENOSPC;
    return false;
  }
  Result<void> Flush() override { return Error{ENOSPC, {}}; }
};

TEST_F(RunToolTest, OutputThatCannotBeWrittenIsExitStatusTwoWithTheReason) {
  // The 'x' is no Y or N, which gives check its error; the board's two records against the one of
  // other.dat give diff its difference.
  WriteBoard(RecordBuilder(1).Flag("NetForum", 'x').bytes() + RecordBuilder(2).bytes());
  WriteWholeFile(root_ / "other.dat", MakeForumData(1));
  const std::vector<std::vector<std::string>> commands = {
      {"export", "--board", boardDir_},
      {"export", "--format", "json", "--board", boardDir_},
      {"check", "--board", boardDir_},  // an error found: 1 had the text arrived
      {"check", "--json", "--board", boardDir_},
      {"diff", forumData_, root_ / "other.dat"},  // the files differ: 1
      {"set", "1", "AllowHandles=Y", "--dry-run", "--board", boardDir_},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    FullSink out;
    StringSink err;
    ToolContext context{programDir_, drives_, out, err};
    // The first word picks the command; only the words after it are passed on as arguments.
    const std::vector<std::string_view> words(command.begin() + 1, command.end());
    EXPECT_EQ(RunTool(*FindToolCommand(std::vector<std::string_view>{command[0]}), words, context),
              2);
    EXPECT_EQ(err.text(), "quorbis " + command[0] +
                              ": cannot write to standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace quorbis::testing
