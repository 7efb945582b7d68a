#include "tools/tool_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbis {
namespace {

using Args = std::vector<std::string_view>;

TEST(FindToolCommand, OnlyTheExactWordFirstNamesATool) {
  const std::pair<Args, std::optional<ToolCommand>> cases[] = {
      {{"check"}, ToolCommand::Check},
      {{"export", "--format", "json"}, ToolCommand::Export},
      {{"import", "forums.csv"}, ToolCommand::Import},
      {{"set", "1-5", "AutoReJoin=Y"}, ToolCommand::Set},
      {{"diff", "OLD.DAT", "NEW.DAT"}, ToolCommand::Diff},
      {{"restore"}, ToolCommand::Restore},
      {{}, std::nullopt},                  // quorbis: the editor
      {{"/srv/bbs/C/ORV"}, std::nullopt},  // quorbis DIR
      {{"./check"}, std::nullopt},         // the board directory named check
      {{"Check"}, std::nullopt},
      {{"check "}, std::nullopt},
      {{"--board", "x", "check"}, std::nullopt},
      {{"/srv/bbs", "check"}, std::nullopt},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(FindToolCommand(arguments), expected)
        << (arguments.empty() ? "(none)" : arguments.front());
  }
}

TEST(ParseToolArguments, TakesOptionsBeforeAndAfterTheArguments) {
  auto parse = [](ToolCommand command, Args arguments) {
    auto parsed = ParseToolArguments(command, arguments);
    EXPECT_TRUE(parsed) << parsed.error;
    return parsed.value.value_or(ToolArguments{});
  };
  const auto set = parse(ToolCommand::Set, {"1-5", "AutoReJoin=Y", "--board", "/srv/bbs/C/ORV"});
  EXPECT_EQ(set.command, ToolCommand::Set);
  EXPECT_EQ(set.board, "/srv/bbs/C/ORV");
  EXPECT_EQ(set.operands, (std::vector<std::string>{"1-5", "AutoReJoin=Y"}));
  EXPECT_FALSE(set.dryRun);

  const auto between = parse(ToolCommand::Set, {"--dry-run", "all", "--board=/b", "A=1", "B=="});
  EXPECT_TRUE(between.dryRun);
  EXPECT_EQ(between.board, "/b");
  EXPECT_EQ(between.operands, (std::vector<std::string>{"all", "A=1", "B=="}));

  const auto ended = parse(ToolCommand::Import, {"--dry-run", "--", "--odd-name.csv"});
  EXPECT_EQ(ended.operands, std::vector<std::string>{"--odd-name.csv"});
  EXPECT_EQ(parse(ToolCommand::Import, {"-"}).operands, std::vector<std::string>{"-"});

  const auto json = parse(ToolCommand::Export, {"--format", "JSON", "--output", "out.json"});
  EXPECT_EQ(json.format, ExportFormat::Json);
  EXPECT_EQ(json.output, "out.json");
  EXPECT_EQ(parse(ToolCommand::Export, {"--format=csv"}).format, ExportFormat::Csv);
  EXPECT_EQ(parse(ToolCommand::Export, {}).format, std::nullopt);

  EXPECT_TRUE(parse(ToolCommand::Check, {"--json", "--json"}).json);
  EXPECT_EQ(parse(ToolCommand::Restore, {"2"}).operands, std::vector<std::string>{"2"});
  EXPECT_EQ(parse(ToolCommand::Diff, {"OLD", "NEW"}).operands.size(), 2u);

  // --help needs none of the arguments.
  const auto help = parse(ToolCommand::Import, {"--help"});
  EXPECT_TRUE(help.help);
  EXPECT_TRUE(help.operands.empty());
  EXPECT_TRUE(parse(ToolCommand::Diff, {"a", "b", "c", "--help"}).help);
}

TEST(ParseToolArguments, RefusesInPlainSentences) {
  const std::tuple<ToolCommand, Args, std::string_view> cases[] = {
      {ToolCommand::Export, {"--bord", "x"}, "unknown option --bord"},
      {ToolCommand::Export, {"--bord=x"}, "unknown option --bord"},
      {ToolCommand::Check, {"-h"}, "unknown option -h"},
      {ToolCommand::Check, {"--bo\x1B]0;x\x07"}, "unknown option --bo\\u001B]0;x\\u0007"},
      {ToolCommand::Import, {"f", "--help", "--bord"}, "unknown option --bord"},
      {ToolCommand::Check, {"--dry-run"}, "check does not take --dry-run"},
      {ToolCommand::Diff, {"--board", "x", "a", "b"}, "diff does not take --board"},
      {ToolCommand::Export, {"--json"}, "export does not take --json"},
      {ToolCommand::Export, {"--format", "xml"}, "--format takes csv or json, not \"xml\""},
      {ToolCommand::Export, {"--format"}, "--format takes csv or json"},
      {ToolCommand::Export, {"--format=csv", "--format=json"}, "--format is given twice"},
      {ToolCommand::Check, {"--board"}, "--board needs a directory"},
      {ToolCommand::Check, {"--board="}, "--board needs a directory"},
      {ToolCommand::Check, {"--board", ""}, "--board needs a directory"},
      {ToolCommand::Check, {"--board", "a", "--board", "b"}, "--board is given twice"},
      {ToolCommand::Export, {"--output"}, "--output needs a file name"},
      {ToolCommand::Check, {"--json=yes"}, "--json takes no value"},
      {ToolCommand::Import, {}, "import needs FILE"},
      {ToolCommand::Import,
       {"a", "--", "--help"},
       "import takes FILE, and \"--help\" is one argument too many"},
      {ToolCommand::Set, {"1-5"}, "set needs SELECTION FIELD=VALUE..."},
      {ToolCommand::Diff, {"a"}, "diff needs OLD NEW"},
      {ToolCommand::Diff,
       {"a", "b", "c"},
       "diff takes OLD NEW, and \"c\" is one argument too many"},
      {ToolCommand::Restore, {"1", "2"}, "restore takes [N], and \"2\" is one argument too many"},
      {ToolCommand::Check, {"/srv/bbs"}, "check takes no arguments, but was given \"/srv/bbs\""},
  };
  for (const auto& [command, arguments, message] : cases) {
    const auto parsed = ParseToolArguments(command, arguments);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parsed.error, message);
  }
}

TEST(UsageLine, ShowsEachCommandsArgumentsAndOptions) {
  const std::pair<ToolCommand, std::string_view> cases[] = {
      {ToolCommand::Check, "quorbis check [--board DIR] [--json]"},
      {ToolCommand::Export, "quorbis export [--board DIR] [--format csv|json] [--output FILE]"},
      {ToolCommand::Import, "quorbis import FILE [--board DIR] [--dry-run]"},
      {ToolCommand::Set, "quorbis set SELECTION FIELD=VALUE... [--board DIR] [--dry-run]"},
      {ToolCommand::Diff, "quorbis diff OLD NEW"},
      {ToolCommand::Restore, "quorbis restore [N] [--board DIR] [--file PATH] [--dry-run]"},
  };
  for (const auto& [command, line] : cases) EXPECT_EQ(UsageLine(SyntaxOf(command)), line);
}

}  // namespace
}  // namespace quorbis
